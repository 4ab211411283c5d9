// frmMemoryEditor: the live view of system RAM with its poke, pause and private state slot.
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/machine.h"
#include "host/platform/modeless_dialog.h"
#include "tools/memory_tools.h"
#include "tools/ram_view.h"

namespace {

constexpr int32_t kEditorStateSlot = 10;
constexpr int kIdleRefreshMs = 15;  // the menu offers 0..9, so this one stays private

// The wheel over the rows turns the scroll bar, as it would over any list.
struct WheelToScrollBar : QObject {
  QScrollBar* target;
  WheelToScrollBar(QScrollBar* target, QObject* parent) : QObject(parent), target(target) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    QCoreApplication::sendEvent(target, event);
    return true;
  }
};

QWidget* buildRows(MemoryEditor& editor, QWidget* parent) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics metrics(fixed);
  const int rowWidth = metrics.horizontalAdvance(QString(kRowTextLength, QLatin1Char('0'))) + 4;
  const int rowHeight = metrics.height();

  auto* picture2 = new QWidget(parent);
  picture2->setObjectName("Picture2");
  auto* picture1 = new QWidget(picture2);
  picture1->setObjectName("Picture1");
  for (int r = 0; r < kEditorRows; ++r) {
    auto* row = new QLabel(picture1);
    row->setObjectName(QStringLiteral("Label1_%1").arg(r));
    row->setFont(fixed);
    row->setTextFormat(Qt::PlainText);
    row->setGeometry(0, r * rowHeight, rowWidth, rowHeight);
    editor.label1[r] = row;
  }
  picture1->setGeometry(0, 0, rowWidth, kEditorRows * rowHeight);

  editor.vScroll1 = new QScrollBar(Qt::Vertical, picture2);
  editor.vScroll1->setObjectName("VScroll1");
  editor.vScroll1->setRange(0, kEditorLastView);
  editor.vScroll1->setSingleStep(16);
  editor.vScroll1->setPageStep(256);
  const int barWidth = editor.vScroll1->sizeHint().width();
  editor.vScroll1->setGeometry(rowWidth, 0, barWidth, picture1->height());
  picture1->installEventFilter(new WheelToScrollBar(editor.vScroll1, picture1));
  picture2->setFixedSize(rowWidth + barWidth, picture1->height());
  return picture2;
}

QPushButton* addButton(QGridLayout* grid, const char* caption, const char* name, int row,
                       int column) {
  QPushButton* button = createDialogButton(caption, name);
  grid->addWidget(button, row, column);
  return button;
}

void buildMemoryEditor(MemoryTools& tools) {
  MemoryEditor& editor = tools.editor;
  auto* window = createModelessDialog(tools.mainWindow, "frmMemoryEditor", "Memory Editor");
  editor.window = window;

  editor.frame = new QGroupBox("Memory", window);
  auto* layout = new QVBoxLayout(editor.frame);
  if (tools.options.bookmarks) {
    auto* view = new QHBoxLayout;
    view->addWidget(buildRows(editor, editor.frame));
    view->addWidget(buildBookmarkList(tools, editor.frame));
    layout->addLayout(view);
  } else {
    layout->addWidget(buildRows(editor, editor.frame));
  }

  auto* controls = new QHBoxLayout;
  auto* edit = new QGroupBox("Edit value", editor.frame);
  auto* editLayout = new QHBoxLayout(edit);
  editor.text1 = new QLineEdit("$0000", edit);
  editor.text1->setObjectName("Text1");
  editor.text2 = new QLineEdit("00", edit);
  editor.text2->setObjectName("Text2");
  const QFontMetrics metrics(editor.text1->font());
  editor.text1->setFixedWidth(metrics.horizontalAdvance("$DFFF") + 24);
  editor.text2->setFixedWidth(metrics.horizontalAdvance("FF") + 24);
  editLayout->addWidget(editor.text1);
  editLayout->addWidget(editor.text2);
  controls->addWidget(edit);

  auto* buttons = new QGridLayout;
  editor.command2 = addButton(buttons, "Pause", "Command2", 0, 0);
  editor.command3 = addButton(buttons, "Save state", "Command3", 0, 1);
  editor.command1 = addButton(buttons, "Value search...", "Command1", 1, 0);
  editor.command4 = addButton(buttons, "Load state", "Command4", 1, 1);
  controls->addLayout(buttons);
  controls->addStretch();
  layout->addLayout(controls);

  editor.timer1 = new QTimer(window);
  editor.timer1->setObjectName("Timer1");
  // Only the idle refresh: a running game's frame end redraws the rows once per frame. With
  // no game nothing but this dialog changes RAM, so a screen-rate tick keeps the view live
  // without waking the program a thousand times a second.
  editor.timer1->setInterval(kIdleRefreshMs);

  MemoryTools* t = &tools;
  QObject::connect(editor.vScroll1, &QScrollBar::valueChanged, window, [t] { redrawRows(*t); });
  QObject::connect(editor.text1, &QLineEdit::returnPressed, window, [t] { pokeFromEditBoxes(*t); });
  QObject::connect(editor.text2, &QLineEdit::returnPressed, window, [t] { pokeFromEditBoxes(*t); });
  QObject::connect(editor.command1, &QPushButton::clicked, window, [t] { openValueSearch(*t); });
  QObject::connect(editor.command2, &QPushButton::clicked, window, [t] { pauseFromEditor(*t); });
  QObject::connect(editor.command3, &QPushButton::clicked, window, [t] { saveEditorState(*t); });
  QObject::connect(editor.command4, &QPushButton::clicked, window, [t] { loadEditorState(*t); });
  QObject::connect(editor.timer1, &QTimer::timeout, window, [t] {
    // A running game's frame end refreshes the rows, once per frame.
    if (!t->machine.running) refreshMemoryEditor(*t);
  });
  window->closed = [t] {
    // Closing discards the view: the next opening starts afresh at offset 0.
    t->editor.prepared = false;
    t->editor.timer1->stop();
  };

  placeOuterFrame(editor.frame);
}

// Runs one of the program's state operations on the editor's own slot.
void withEditorSlot(MemoryTools& tools, const std::function<void()>& operation) {
  Machine& machine = tools.machine;
  if (!machine.running || !operation) return;
  const int32_t chosen = machine.stateSlot;
  machine.stateSlot = kEditorStateSlot;
  operation();
  machine.stateSlot = chosen;
}

}  // namespace

MemoryTools::MemoryTools(Machine& machine, MemoryToolsHooks hooks, QWidget* mainWindow,
                         MemoryToolsOptions options)
    : machine(machine), hooks(std::move(hooks)), mainWindow(mainWindow), options(options) {}

MemoryTools::~MemoryTools() {
  // Dialogs the main window has not already taken with it.
  delete search.window;
  delete editor.window;
}

std::unique_ptr<MemoryTools> createMemoryTools(Machine& machine, MemoryToolsHooks hooks,
                                               QWidget* mainWindow, MemoryToolsOptions options) {
  auto tools = std::make_unique<MemoryTools>(machine, std::move(hooks), mainWindow, options);
  buildMemoryEditor(*tools);
  buildValueSearch(*tools);
  return tools;
}

void prepareMemoryEditor(MemoryTools& tools) {
  MemoryEditor& editor = tools.editor;
  editor.vScroll1->setValue(0);
  editor.text1->setText("$0000");
  editor.text2->setText("00");
  redrawRows(tools);
  fitDialogToControl(editor.window, editor.frame);
  if (tools.mainWindow) centreOnWindow(editor.window, tools.mainWindow);
  editor.prepared = true;
}

void openMemoryEditor(MemoryTools& tools) {
  MemoryEditor& editor = tools.editor;
  if (!editor.prepared) prepareMemoryEditor(tools);
  const bool wasHidden = !editor.window->isVisible();
  editor.window->show();
  // Centred again once shown: only then does the window know its frame.
  if (wasHidden) {
    if (tools.mainWindow) centreOnWindow(editor.window, tools.mainWindow);
    editor.text1->setFocus();  // the address is what one types first, over the old one
    editor.text1->selectAll();
  }
  editor.window->raise();
  editor.window->activateWindow();
  refreshMemoryEditor(tools);
  editor.timer1->start();
}

void redrawRows(MemoryTools& tools) {
  MemoryEditor& editor = tools.editor;
  const int32_t start = editor.vScroll1->value();
  for (int r = 0; r < kEditorRows; ++r) {
    // A row whose bytes did not change is left alone, so it is not painted again.
    const QString text = memoryRowText(tools.machine.memory, start + 16 * r);
    if (editor.label1[r]->text() != text) editor.label1[r]->setText(text);
  }
}

void pokeFromEditBoxes(MemoryTools& tools) {
  if (pokeRam(tools.machine.memory, tools.editor.text1->text(), tools.editor.text2->text())) {
    redrawRows(tools);
  }
}

void refreshMemoryEditor(MemoryTools& tools) {
  const QString caption = tools.machine.paused ? "Unpause" : "Pause";
  if (tools.editor.command2->text() != caption) tools.editor.command2->setText(caption);
  redrawRows(tools);
}

void pauseFromEditor(MemoryTools& tools) {
  Machine& machine = tools.machine;
  if (machine.running) machine.paused = machine.paused ? 0 : -1;
}

void saveEditorState(MemoryTools& tools) { withEditorSlot(tools, tools.hooks.saveState); }

void loadEditorState(MemoryTools& tools) {
  withEditorSlot(tools, tools.hooks.loadState);
  redrawRows(tools);
}
