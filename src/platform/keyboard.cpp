/*
 * Hands out keys one byte at a time from a ring buffer that the key source fills, holding back an
 * extended key's scan code between two ReadKey calls.
 */
#include "platform/keyboard.h"

namespace platform {

bool KeyBuffer::Push(KeyStroke key) {
  if (Full()) {
    return false;
  }
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

KeyStroke KeyBuffer::Pop() {
  KeyStroke key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

bool KeyboardPort::KeyPressed() {
  if (scanPending_) {
    return true;
  }
  source_.Poll(buffer_);
  return !buffer_.Empty();
}

void KeyboardPort::WaitForKey() {
  if (!scanPending_) {
    source_.Wait(buffer_);
  }
}

std::uint8_t KeyboardPort::ReadKey() {
  if (scanPending_) {
    scanPending_ = false;
    return pendingScan_;
  }
  source_.Wait(buffer_);
  KeyStroke key = buffer_.Pop();
  // An extended key takes two reads: Extended(72) gives 0 now and 72 on the next call, which
  // leaves the buffer alone.
  if (key.character == 0) {
    scanPending_ = true;
    pendingScan_ = key.scanCode;
  }
  return key.character;
}

void KeyboardPort::WaitForInput() {
  if (!scanPending_ && buffer_.Empty() && pointer_.Empty()) {
    source_.WaitForInput(buffer_, pointer_);
  }
}

PointerEvent KeyboardPort::ReadPointer() {
  return pointer_.Pop();
}

}  // namespace platform
