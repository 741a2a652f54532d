/*
 * Carries an editor from its command line to its exit status, while a Document supplies what is
 * particular to it. Run fixes the order: name, existence check, loading and graphics, drawing,
 * edit loop, closing question. Keys pass through ReadEditorKey, which makes one code of each,
 * before the loop acts on them or hands them to the document. The Changed flag is shared:
 * documents set it, saving clears it, and the title and the closing question go by it.
 */
#include "editors/frame/editor_frame.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/dos_errors.h"
#include "platform/graphics.h"

namespace editors {

namespace {

constexpr int kWhite = 15;
constexpr int kLineSpacing = 10;
constexpr const char* kExistsPlace = "FileExists";

}  // namespace

KeyCode FoldLetter(KeyCode code) {
  return platform::FoldLetter(code);
}

EditorFrame::EditorFrame(platform::Platform& p, EditorStyle style)
    : platform(p), style_(std::move(style)) {}

void EditorFrame::FetchFileName() {
  const std::string& argument = platform.argument;
  if (argument.empty()) {
    platform.text.WriteLine("No file name specified.");
    platform.text.WriteLine("Have to give name of file to process.");
    platform.Halt(1);
  }
  // A name of exactly 250 characters still passes; 251 ends the program.
  if (argument.size() > kMaxNameLength) {
    platform.text.WriteLine("File name too long: at most 250 characters are allowed.");
    platform.Halt(1);
  }
  DocumentName = argument;
  // DocumentFile() dereferences this optional, so the name must have been fetched before a
  // document is loaded or saved.
  documentFile_.emplace(platform, DocumentName, style_.recordSize);
}

bool EditorFrame::FileExists() {
  std::unique_ptr<platform::OpenFile> file;
  const int error = platform.files.Open(DocumentName, platform::OpenMode::kRead, file);
  if (error == platform::kFileNotFound || error == platform::kPathNotFound) {
    return false;
  }
  // A file that is there but cannot be read is no missing one: making it anew would lose it.
  if (error != platform::kNoError) {
    platform.RuntimeError(error, kExistsPlace);
  }
  // Opening was the whole test, so the file is closed again before the document's own load or save
  // opens it.
  if (const int closed = file->Close(); closed != platform::kNoError) {
    platform.RuntimeError(closed, kExistsPlace);
  }
  return true;
}

void EditorFrame::StartGraphics() {
  platform.graphics.InitGraph();
}

void EditorFrame::WriteLines(int x, int y, std::span<const char* const> lines) {
  for (const char* line : lines) {
    platform.graphics.OutTextXY(x, y, line);
    y += kLineSpacing;
  }
}

KeyCode EditorFrame::ReadEditorKey() {
  platform::KeyboardPort& keys = platform.keyboard;
  keys.WaitForKey();
  KeyCode code = keys.ReadKey();
  // A first code of 0 announces an extended key, whose second code must be read at once or it
  // would pass for the next key.
  if (code == 0) {
    code = keys.ReadKey();
    for (const ExtendedKey& row : style_.extendedKeys) {
      if (row.secondCode == code) {
        code = row.code;
        break;
      }
    }
  }
  return FoldLetter(code);
}

KeyCode EditorFrame::ReadAllowedKey(std::string_view allowed) {
  if (allowed.empty()) {
    throw std::invalid_argument("ReadAllowedKey: no key is allowed, so none could ever be read");
  }
  while (true) {
    const KeyCode code = ReadEditorKey();
    // Codes arrive folded, so letters in the allowed set must be lower case: a "Y" typed is found
    // as "y".
    if (allowed.find(static_cast<char>(code)) != std::string_view::npos) {
      return code;
    }
  }
}

KeyCode EditorFrame::ReadAnswer() {
  const platform::TextWantedWhile typing(platform.keyboard);
  return ReadAllowedKey("yn");
}

void EditorFrame::OfferToMake(Document& document) {
  const std::string lines[] = {"File '" + DocumentName + "' doesn't exist.",
                               "Make this file? (Y/N)"};
  // Where the user cannot type (no terminal), the question may come with buttons instead.
  static constexpr platform::Answer kAnswers[] = {{"Yes", 'y'}, {"No", 'n'}};
  const std::optional<char> chosen = platform.text.Ask(lines, kAnswers);
  const KeyCode answer = chosen ? static_cast<KeyCode>(*chosen) : ReadAnswer();
  if (answer == 'n') {
    platform.Halt(2);
  }
  // Graphics must be on before the document is made. Run then goes on as for a file that was
  // there, loading what was just saved.
  StartGraphics();
  document.MakeNewDocument();
}

std::string EditorFrame::Title() const {
  return (Changed ? "*" : "") + DocumentName + " - " + style_.programName;
}

void EditorFrame::ShowTitle() {
  // The empty optional differs from both true and false, so the first call sets the title; later
  // calls do so only when Changed has flipped.
  if (titleChanged_ != Changed) {
    platform.title.SetTitle(Title());
    titleChanged_ = Changed;
  }
}

void EditorFrame::EditLoop(Document& document) {
  Changed = false;
  Finished = false;
  ShowTitle();
  platform::KeyboardPort& keys = platform.keyboard;
  do {
    // The mouse's events and the keys, in the order they came.
    keys.WaitForInput();
    if (keys.PointerWaiting()) {
      document.OnPointer(keys.ReadPointer());
      ShowTitle();
      // In a do-while loop this goes to the test of Finished, not straight back to the top.
      continue;
    }
    const KeyCode key = ReadEditorKey();
    if (style_.allowedKeys.find(static_cast<char>(key)) == std::string::npos) {
      continue;
    }
    // Esc and "s" come this far only if the editor's allowedKeys holds them.
    if (key == kEsc) {
      Finished = true;
    } else if (key == 's') {
      document.SaveDocument();
      Changed = false;
    } else {
      document.Act(key);
    }
    ShowTitle();
  } while (!Finished);
}

// Must run while graphics is still on: the question is drawn on that screen, and a document may
// take what it saves from there, as picedit does. After "n" the changes are dropped.
void EditorFrame::End(Document& document) {
  if (Changed) {
    platform.graphics.SetColor(kWhite);
    platform.graphics.OutTextXY(0, style_.questionY, style_.closingQuestion);
    if (ReadAnswer() == 'y') {
      document.SaveDocument();
      Changed = false;
      ShowTitle();
    }
  }
  platform.graphics.RestoreCrtMode();
}

int EditorFrame::Run(Document& document) {
  FetchFileName();
  if (!FileExists()) {
    OfferToMake(document);
  }
  if (style_.loadBeforeGraphics) {
    document.LoadDocument();
    StartGraphics();
  } else {
    StartGraphics();
    document.LoadDocument();
  }
  document.DrawDocument();
  EditLoop(document);
  End(document);
  return 0;
}

}  // namespace editors
