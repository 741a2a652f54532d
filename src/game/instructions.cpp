/*
 * Builds the six instruction pages as lists of lines and walks the player through them. Small
 * builder functions, one per page, put their text together with Paragraph, which stores the
 * spacing next to each line instead of storing empty lines. InstructionPages collects the results
 * once, in reading order, and ShowInstructions draws each page from the top and waits for a key.
 * After the last page the menu is drawn again. Indents are blanks inside the texts, as nothing
 * here centres a line.
 */
#include "game/instructions.h"

#include <initializer_list>

namespace game {

namespace {

using Page = std::vector<PageLine>;

// A paragraph: its first line after `emptyLinesBefore` empty lines, the others right below.
void Paragraph(Page& page, int emptyLinesBefore, std::initializer_list<std::string_view> lines) {
  // Only the first line carries the spacing: Paragraph(p, 5, {a, b}) stores {5, a} and {0, b}.
  // Resetting after the first push keeps the rest of the paragraph together.
  int empty = emptyLinesBefore;
  for (std::string_view line : lines) {
    // The page keeps views, not copies, so the text must outlive the page. String literals do; a
    // string put together at run time would leave the stored view dangling.
    page.push_back({empty, line});
    empty = 0;
  }
}

// The empty lines and texts of this page add up to 39 rows, with the prompt on the last. The next
// two pages also end on row 39, so a line added to a paragraph needs one empty line less elsewhere
// to keep the prompt in place.
Page RulesOne() {
  Page p;
  Paragraph(p, 1, {"              Tolvo Game Instructions"});
  Paragraph(p, 5,
            {"     Warning : the game you are about to play is",
             "      highly addictive. Use it at your own risk."});
  Paragraph(p, 1,
            {"Perhaps you know the falling-block games in which",
             "blocks tumble down into a pit and must be arranged",
             "so that every row that is completely filled",
             "vanishes. Those games offer many kinds of blocks,",
             "and each of them can be rotated to make it fit.",
             "Tolvo is different: it has just one kind of block,",
             "and that block cannot be rotated at all."});
  // The numbers told here come from ModeTable: six colours in Normal mode, blocks of three and
  // runs of at least three. A change to that table needs a change to this text.
  Paragraph(
      p, 1,
      {"What the block lacks in shape is made up for by the",
       "stones: in Normal mode there are six different kinds.",
       "Every block is a column of three stones, stacked in",
       "random order. Your aim is to form lines of equal",
       "stones, running horizontally, vertically or",
       "diagonally. As soon as such a line is at least three",
       "stones long, it is taken out of the field, and the", "space it took up is free again."});
  Paragraph(p, 1,
            {"With the up and down cursor keys you can rotate the",
             "stones through the block, so that each stone can be",
             "brought to the place where it does the most good.",
             "Place your stones with cunning! When lines have been",
             "taken out, the stones above them fall down to fill",
             "the gaps, and the field is examined once again."});
  // Five empty lines bring the prompt from row 33, where the text ends, to row 39.
  Paragraph(p, 5, {"  Press any key to show the next instruction screen."});
  return p;
}

// Starts at the very top, unlike the first page, which leaves one row empty above its title.
Page RulesTwo() {
  Page p;
  Paragraph(p, 0, {"              Tolvo Game Instructions"});
  Paragraph(p, 2,
            {"The game has only one goal: to score as many points",
             "as you possibly can. Points are earned for every",
             "single stone that is removed from the field."});
  // As the text counts it, three stones removed in the first cycle and three in the second bring 3
  // * 1 + 3 * 2 = 9 points.
  Paragraph(p, 1,
            {"Each time a block has dropped, the field is examined",
             "and every stone that is removed brings you one point.",
             "Then the stones on top of the removed ones fall down,",
             "the field is examined once more, and every stone",
             "removed this time brings two points. The next cycle",
             "brings three points a stone, and so on: the later",
             "the cycle in which a stone is removed, the more", "points that stone is worth."});
  Paragraph(p, 1,
            {"This is a good reason to save up your stones. Keep",
             "stones of one kind close together, with other stones",
             "in between them. When the stones in between are",
             "removed, the saved ones come together in a later",
             "cycle and bring you many more points."});
  Paragraph(p, 1,
            {"So it can be wiser to think ahead and place a block",
             "with a plan in mind than to clear away every easy", "stone at the first chance."});
  Paragraph(
      p, 1,
      {"But beware: the game is not as easy as it looks.",
       "The longer you play, the faster the blocks fall,",
       "and before long there is little time left to", "think about where each block should go."});
  Paragraph(
      p, 1,
      {"The speed depends only on the number of stones you",
       "have dropped into the pit, and on nothing else. So",
       "make every stone count, and let each one earn as", "many points as it possibly can."});
  // The text ends on row 35 here, so three empty lines are enough to put the prompt on row 39.
  Paragraph(p, 3, {"  Press any key to show the next instruction screen."});
  return p;
}

// Describes the modes and the start-rows option, the two settings that change the field itself.
Page RulesThree() {
  Page p;
  Paragraph(p, 0, {"              Tolvo Game Instructions"});
  // Colours and columns repeat ModeTable: 4 and 3 for Small, 6 and 7 for Normal, 7 and 11 for
  // Large.
  Paragraph(p, 6,
            {"Tolvo can be played in three modes: Small, Normal",
             "and Large. Each mode has its own settings for a few",
             "of the game's characteristics. Small mode has only",
             "four kinds of stones instead of six, but its field",
             "is much smaller too: just three columns wide instead",
             "of seven. Large mode has seven kinds and 11 columns."});
  Paragraph(p, 1,
            {"These differences balance each other out, so that",
             "each mode allows about the same overall score. Even",
             "so, every mode keeps a hiscore table of its own in", "the Hall of Fame."});
  // The page names no upper limit, but RaiseStartRows stops at MaxStartRows, which is 17 - 3 = 14
  // in each of the three modes.
  Paragraph(p, 1,
            {"The other option is the number of full rows to start",
             "with. These rows at the bottom of the field are",
             "filled with stones when the game starts, but at the",
             "start they hold no complete line, so none of their",
             "stones vanish by themselves. At first sight, then,",
             "this option only makes the game harder."});
  Paragraph(p, 1,
            {"On the other hand, the speed of the game depends",
             "only on the stones you drop into the pit. The extra",
             "stones of the full rows do not count, so removing",
             "them adds points to your score but no speed to the",
             "game. With more full rows to start with, higher", "scores are possible."});
  // Announces the controls, so this page has to stay directly before Controls in InstructionPages.
  Paragraph(p, 6, {"       Press any key to see the game controls."});
  return p;
}

// Each key is a heading of its own, three empty lines below the previous text, with its effect one
// empty line further down. The page takes 40 rows, one more than the rules pages.
Page Controls() {
  Page p;
  Paragraph(p, 0, {"               Tolvo Game Controls"});
  Paragraph(p, 3, {"                UP/DOWN cursor keys"});
  Paragraph(p, 1, {"  will cycle the colors up & down through the block"});
  Paragraph(p, 3, {"               LEFT/RIGHT cursor keys"});
  Paragraph(p, 1, {"will move the block left and right through the field"});
  Paragraph(p, 3, {"                        SPACE"});
  Paragraph(p, 1, {"      immediately drops the block to the bottom"});
  // The menu's help lines name P and Esc as well, so a change of either key has to be made in both
  // places.
  Paragraph(p, 3, {"                          P"});
  Paragraph(p, 1, {"             puts the game in pause mode"});
  Paragraph(p, 3, {"                       ESCAPE"});
  Paragraph(p, 1,
            {"      when playing a game terminates the game;",
             "          when in main menu exits the game"});
  Paragraph(p, 4, {"      Tolvo was made in 2026 by The Tolvo Team"});
  Paragraph(p, 2, {"      Press any key to see the acknowledgements."});
  return p;
}

// Shorter than the pages before it: the prompt comes on row 30, four empty lines below the text,
// and is not lined up with the earlier ones.
Page Acknowledgements() {
  Page p;
  Paragraph(p, 0, {"              Tolvo Acknowledgements"});
  Paragraph(p, 3,
            {"Tolvo would not exist without the falling-block",
             "puzzle games that came before it. Our thanks go to",
             "all who played them, and still play them, for",
             "keeping the spirit of these little games alive."});
  Paragraph(p, 1,
            {"Thanks also to everyone who plays Tolvo, tests it",
             "and reports the faults they find. Every report", "makes the game a little better."});
  Paragraph(p, 1,
            {"Tolvo is built with free tools, and their makers",
             "deserve our warm thanks: the SDL library, which",
             "gives the game its window, its keys and its sound,",
             "the GNU compilers, which turn the source into a",
             "program, and CMake, which puts it all together."});
  Paragraph(p, 1,
            {"A special word of thanks goes to all who draw new",
             "stones with picedit and write new tunes with",
             "tuneedit. Your stones and tunes give the game its", "colour and its sound."});
  Paragraph(p, 1, {"And last but not least: thank you for playing!"});
  Paragraph(p, 4, {"      Press any key to see the author's page."});
  return p;
}

// The last page, as its prompt promises the main menu; a page added after it would make that
// prompt wrong.
Page Author() {
  Page p;
  Paragraph(p, 0, {"                 The Author's Page"});
  Paragraph(p, 3,
            {"Tolvo is a modern and faithful remake of a small",
             "puzzle game that once ran under DOS. It was made by",
             "The Tolvo Team, who wanted the old game to live on",
             "just as it was, on the computers of today."});
  Paragraph(p, 1,
            {"There are plans to make the game even better: more",
             "sets of stones drawn with picedit and more tunes",
             "written with tuneedit are to come in later versions."});
  Paragraph(p, 1,
            {"Tolvo is free software under the MIT licence; see",
             "the file LICENSE for the full terms. You may copy",
             "it, change it and share it with others, as long as",
             "the copyright notice is kept. Tolvo comes without",
             "any warranty: use it at your own risk."});
  Paragraph(p, 1,
            {"Questions, ideas and reports of faults are always",
             "welcome. Please write to: tolvo-team@example.org"});
  Paragraph(p, 1, {"Have fun, and may your stones always fall well!"});
  Paragraph(p, 4, {"      Press any key to return to the main menu."});
  return p;
}

}  // namespace

// The pages are built at the first call and kept until the program ends, so the returned reference
// stays valid and later calls cost nothing.
const std::array<std::vector<PageLine>, kInstructionPages>& InstructionPages() {
  // The order must follow the prompts, each of which tells what comes next. The array's size is
  // fixed by kInstructionPages: a seventh builder without raising it does not compile, while one
  // builder too few leaves an empty page that still waits for a key.
  static const std::array<std::vector<PageLine>, kInstructionPages> pages = {
      RulesOne(), RulesTwo(), RulesThree(), Controls(), Acknowledgements(), Author()};
  return pages;
}

// An end of the program thrown while waiting for a key is not caught here; it leaves the loop at
// once and the menu is not redrawn.
void ShowInstructions(Screen& screen, Keyboard& keyboard, Menu& menu) {
  for (const std::vector<PageLine>& page : InstructionPages()) {
    screen.Clear();
    screen.SetCursor(screen.HomePos);
    for (const PageLine& line : page) {
      // A line stored with 5 moves the cursor down five rows before its text is written; one
      // stored with 0 goes right below the line before it.
      for (int i = 0; i < line.emptyLinesBefore; ++i) {
        screen.LineDown();
      }
      screen.WriteText(line.text);
      screen.LineDown();
    }
    // Any key turns the page, and is used up; keys typed ahead count.
    keyboard.WaitKey();
    // Reads the whole key, both bytes if it is an extended one; a scan code left behind would turn
    // the next page too.
    keyboard.ReadKeyCode();
  }
  // DrawMenuScreen counts on a cleared screen. The menu's current item is not touched, so the
  // frame returns to where it was.
  screen.Clear();
  menu.DrawMenuScreen();
}

}  // namespace game
