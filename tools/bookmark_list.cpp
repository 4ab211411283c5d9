// Brannock+'s memory bookmarks in the memory editor, and the value search's results pop-up.
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "host/platform/modeless_dialog.h"
#include "tools/bookmark_file.h"
#include "tools/memory_tools.h"
#include "tools/ram_view.h"

namespace {

// One title serves both questions and the refusal message, when adding and when editing.
const QString kAddTitle = QStringLiteral("add bookmark");
const QString kAddressQuestion = QStringLiteral("what address do you want to make a bookmark for?");
const QString kTextQuestion =
    QStringLiteral("what bookmark text do you want displayed along with the bookmarked address?");

// The pop-up opens when the right button is released over the list.
struct RightReleaseOpensMenu : QObject {
  QMenu* menu;
  RightReleaseOpensMenu(QMenu* menu, QObject* parent) : QObject(parent), menu(menu) {}
  // Only a right-button release opens the menu at the cursor, and that event is consumed. Every
  // other event goes on to the list.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    menu->popup(mouse->globalPosition().toPoint());
    return true;
  }
};

// The filter goes on the viewport because the list's mouse events arrive there. Both the menu and
// the filter are children of the list, so they are destroyed with it.
QMenu* popUpFor(QListWidget* list, const QString& title) {
  auto* menu = new QMenu(title, list);
  list->viewport()->installEventFilter(new RightReleaseOpensMenu(menu, list));
  return menu;
}

// Latin-1 keeps one byte per character, so the text matches the byte strings that bookmark_file
// reads and writes.
std::string latin1(const QString& text) { return text.toLatin1().toStdString(); }
QString fromLatin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The selected entry's text, or nothing when no entry is selected.
std::optional<std::string> selectedEntry(const MemoryTools& tools) {
  const QListWidgetItem* item = tools.editor.lstBookmarks->currentItem();
  // A current item can exist without being selected, so both are required.
  if (!item || !item->isSelected()) return std::nullopt;
  return latin1(item->text());
}

// The two questions of "add bookmark..." and "edit bookmark...": the new entry, or nothing
// when either was left empty or the address was refused.
std::optional<std::string> askForBookmark(MemoryTools& tools, const QString& address,
                                          const QString& text) {
  const Dialogs& dialogs = tools.hooks.dialogs;
  QWidget* parent = tools.editor.window;
  // Without an input hook there is no way to ask, so nothing is added.
  if (!dialogs.input) return std::nullopt;
  const QString addressAnswer = dialogs.input(parent, kAddressQuestion, kAddTitle, address);
  // An empty answer counts as a cancel.
  if (addressAnswer.isEmpty()) return std::nullopt;
  const std::optional<std::string> normal = normaliseBookmarkAddress(latin1(addressAnswer));
  // A refused address ends the command after the message, and the text question is never asked.
  if (!normal) {
    if (dialogs.message) {
      dialogs.message(parent,
                      QStringLiteral("\"%1\" is not a memory address: type a hexadecimal number "
                                     "from 0 to FFFF, such as C0A2.")
                          .arg(addressAnswer),
                      kAddTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    }
    return std::nullopt;
  }
  const QString textAnswer = dialogs.input(parent, kTextQuestion, kAddTitle, text);
  if (textAnswer.isEmpty()) return std::nullopt;
  return bookmarkEntry(*normal, latin1(textAnswer));
}

void bookmarksChanged(MemoryTools& tools) {
  // The hook gets the whole list in display order after each change.
  if (tools.hooks.bookmarksChanged) tools.hooks.bookmarksChanged(bookmarkEntries(tools));
}

void setEditorAddress(MemoryTools& tools, const QString& address) {
  // A closed editor is prepared first, so the address is set without showing the window.
  if (!tools.editor.prepared) prepareMemoryEditor(tools);
  tools.editor.text1->setText(address);
}

}  // namespace

QListWidget* buildBookmarkList(MemoryTools& tools, QWidget* parent) {
  MemoryEditor& editor = tools.editor;
  editor.lstBookmarks = new QListWidget(parent);
  editor.lstBookmarks->setObjectName("lstBookmarks");
  const QFontMetrics metrics(editor.lstBookmarks->font());
  // The width fits a sample entry plus 24 pixels.
  editor.lstBookmarks->setFixedWidth(metrics.horizontalAdvance("$C0A2 - a description here") + 24);

  editor.bookmarksMenu = popUpFor(editor.lstBookmarks, "bookmarks");
  // The actions capture a raw pointer, so tools must outlive the list and its menu.
  MemoryTools* t = &tools;
  QMenu* menu = editor.bookmarksMenu;
  menu->addAction("add bookmark...", [t] { addBookmark(*t); });
  menu->addAction("edit bookmark...", [t] { editBookmark(*t); });
  menu->addAction("remove bookmark", [t] { removeBookmark(*t); });
  menu->addAction("use bookmark for memory editing", [t] { useBookmarkForEditing(*t); });
  menu->addAction("clear all bookmarks");  // has no command behind it
  // The list is the context object, so the connection ends when the list is destroyed.
  QObject::connect(editor.lstBookmarks, &QListWidget::itemDoubleClicked, editor.lstBookmarks,
                   [t] { showBookmark(*t); });
  return editor.lstBookmarks;
}

void buildResultsMenu(MemoryTools& tools) {
  ValueSearch& search = tools.search;
  // search.list1 must already exist, because the menu and its filter attach to it.
  search.resultsMenu = popUpFor(search.list1, "results");
  MemoryTools* t = &tools;
  search.resultsMenu->addAction("use address for memory editing", [t] { useResultForEditing(*t); });
}

void setBookmarks(MemoryTools& tools, const std::vector<std::string>& entries) {
  QListWidget* list = tools.editor.lstBookmarks;
  // Before the list is built, the entries are dropped.
  if (!list) return;
  list->clear();
  for (const std::string& entry : entries) list->addItem(fromLatin1(entry));
}

std::vector<std::string> bookmarkEntries(const MemoryTools& tools) {
  std::vector<std::string> entries;
  const QListWidget* list = tools.editor.lstBookmarks;
  if (!list) return entries;
  for (int row = 0; row < list->count(); ++row) entries.push_back(latin1(list->item(row)->text()));
  return entries;
}

void addBookmark(MemoryTools& tools) {
  if (!tools.editor.lstBookmarks) return;
  // The address question starts with the editor's address box. The text question starts empty.
  const std::optional<std::string> entry = askForBookmark(tools, tools.editor.text1->text(), {});
  if (!entry) return;
  tools.editor.lstBookmarks->addItem(fromLatin1(*entry));
  bookmarksChanged(tools);
}

void editBookmark(MemoryTools& tools) {
  if (!tools.editor.lstBookmarks) return;
  const std::optional<std::string> selected = selectedEntry(tools);
  if (!selected) return;
  // The row is read before the dialogs. The new entry is added at the end, so an edited bookmark
  // moves to the bottom of the list.
  const int row = tools.editor.lstBookmarks->currentRow();
  const std::optional<std::string> entry = askForBookmark(
      tools, fromLatin1(bookmarkEntryAddress(*selected)), fromLatin1(bookmarkEntryText(*selected)));
  if (!entry) return;
  // takeItem gives up the list's ownership of the item, and delete then frees it.
  delete tools.editor.lstBookmarks->takeItem(row);
  tools.editor.lstBookmarks->addItem(fromLatin1(*entry));
  bookmarksChanged(tools);
}

void removeBookmark(MemoryTools& tools) {
  if (!tools.editor.lstBookmarks || !selectedEntry(tools)) return;
  delete tools.editor.lstBookmarks->takeItem(tools.editor.lstBookmarks->currentRow());
  bookmarksChanged(tools);
}

void useBookmarkForEditing(MemoryTools& tools) {
  if (!tools.editor.lstBookmarks) return;
  if (const std::optional<std::string> selected = selectedEntry(tools)) {
    // Only the address box changes; the view does not scroll.
    setEditorAddress(tools, fromLatin1(bookmarkEntryAddress(*selected)));
  }
}

void showBookmark(MemoryTools& tools) {
  if (!tools.editor.lstBookmarks) return;
  const std::optional<std::string> selected = selectedEntry(tools);
  if (!selected) return;
  const std::optional<int> address = bookmarkEntryNumber(*selected);
  // An entry that does not start with "$" and four hex digits is ignored.
  if (!address) return;
  // An address outside system RAM shows the nearest view.
  tools.editor.vScroll1->setValue(std::clamp(*address - kRamBase, 0, kEditorLastView));
  // The bookmarked address becomes the top row, whereas a search result puts its byte on the last
  // row.
  redrawRows(tools);
}

void useResultForEditing(MemoryTools& tools) {
  const QListWidgetItem* item = tools.search.list1->currentItem();
  // The result's "$C005"-style text becomes the editor's address, and the view is not moved.
  if (item && item->isSelected()) setEditorAddress(tools, item->text());
}
