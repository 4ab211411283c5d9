// frmValueSearch: every address of system RAM holding a value, and a jump to one of them.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/machine.h"
#include "host/platform/modeless_dialog.h"
#include "host/platform/number_text.h"
#include "tools/memory_tools.h"
#include "tools/ram_view.h"

void buildValueSearch(MemoryTools& tools) {
  ValueSearch& search = tools.search;
  auto* window = createModelessDialog(tools.mainWindow, "frmValueSearch", "Value Search");
  search.window = window;

  search.frame = new QGroupBox("Search (value)", window);
  auto* layout = new QVBoxLayout(search.frame);
  search.text1 = new QLineEdit(search.frame);
  search.text1->setObjectName("Text1");
  layout->addWidget(search.text1);
  auto* options = new QHBoxLayout;
  search.option1 = new QRadioButton("Hexidecimal", search.frame);
  search.option1->setObjectName("Option1");
  search.option2 = new QRadioButton("Decimal", search.frame);
  search.option2->setObjectName("Option2");
  options->addWidget(search.option1);
  options->addWidget(search.option2);
  options->addStretch();
  layout->addLayout(options);

  auto* results = new QGroupBox("Results (address)", search.frame);
  auto* resultsLayout = new QVBoxLayout(results);
  search.list1 = new QListWidget(results);
  search.list1->setObjectName("List1");
  // The list is fixed at a width that fits "$DFFF" plus a margin and a height of fourteen rows,
  // whatever the number of results.
  search.list1->setUniformItemSizes(true);  // thousands of equal rows lay out at once
  const QFontMetrics metrics(search.list1->font());
  search.list1->setFixedSize(metrics.horizontalAdvance("$DFFF") + 60, 14 * metrics.height());
  resultsLayout->addWidget(search.list1);
  layout->addWidget(results);

  MemoryTools* t = &tools;
  // The lambdas hold a raw pointer to tools. The MemoryTools destructor deletes this window, so no
  // connection outlives it.
  QObject::connect(search.text1, &QLineEdit::returnPressed, window, [t] { searchValue(*t); });
  QObject::connect(search.list1, &QListWidget::itemDoubleClicked, window,
                   [t] { showSearchResult(*t); });
  // Clearing prepared makes the next openValueSearch reset the box, the list and the radix.
  window->closed = [t] { t->search.prepared = false; };
  if (tools.options.bookmarks) buildResultsMenu(tools);

  placeOuterFrame(search.frame);
}

void openValueSearch(MemoryTools& tools) {
  ValueSearch& search = tools.search;
  // This is read before show(), which makes the window visible.
  const bool wasHidden = !search.window->isVisible();
  if (!search.prepared) {
    // A closed search is discarded: it opens again empty, searching hexadecimal.
    search.list1->clear();
    search.text1->clear();
    search.option1->setChecked(true);
    fitDialogToControl(search.window, search.frame);
    search.prepared = true;
  }
  search.window->show();
  if (wasHidden) {
    // The search window is centred on the editor only when the editor is showing.
    if (tools.editor.window->isVisible()) centreOnWindow(search.window, tools.editor.window);
    search.text1->setFocus();
    search.text1->selectAll();
  }
  search.window->raise();
  search.window->activateWindow();
}

void searchValue(MemoryTools& tools) {
  ValueSearch& search = tools.search;
  // The list is cleared first, so text that does not parse leaves an empty list rather than the
  // previous results.
  search.list1->clear();
  int32_t value = 0;
  if (!readSearchValue(search.text1->text(), search.option1->isChecked(), value)) return;
  search.list1->addItems(searchRam(tools.machine.memory, value));
}

void showSearchResult(MemoryTools& tools) {
  ValueSearch& search = tools.search;
  MemoryEditor& editor = tools.editor;
  // The double click gives no item here, so the current item is read instead. An empty list or no
  // current item ends the command.
  if (search.list1->count() == 0) return;
  const QListWidgetItem* chosen = search.list1->currentItem();
  if (!chosen) return;
  uint32_t address = 0;
  if (!readHexText(chosen->text(), address)) return;
  // The editor may be prepared without being shown: its view and address box change while it stays
  // hidden.
  if (!editor.prepared) prepareMemoryEditor(tools);  // prepared, not shown
  // setValue emits valueChanged only when the value changes, so each explicit redraw keeps the
  // rows current even when the view is already at the target. Example: $C123 maps to offset 0x123
  // and view 0x30, showing $C030..$C12F.
  editor.vScroll1->setValue(0);
  redrawRows(tools);
  editor.vScroll1->setValue(viewStartFor(static_cast<int32_t>(address) - kRamBase));
  redrawRows(tools);
  // The address box takes the result's text as listed, so Enter in the value box then pokes that
  // address.
  editor.text1->setText(chosen->text());
}
