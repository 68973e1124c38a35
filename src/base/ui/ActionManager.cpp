/*
 * Builds the program's actions from fixed tables and places them in menus and tool bars. The
 * constructor creates one QAction for each ActionTable row, parents it to the owner widget and
 * registers it by name. It then groups the radio items and switches off the actions that cannot be
 * used yet. BuildMenus and the tool-bar builders look up every name through Action, so each name
 * used in MenuTable or a tool-bar layout must exist in ActionTable. TidySeparators can be run on
 * any tool bar afterwards, and the static accessors return the tables themselves.
 */
#include "base/ui/ActionManager.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace {

// Actions that only the notes editor and the gauge panel place; the others
// appear in the menus or tool bars below, or work through their shortcut.
const QList<TActionDef> ActionTable = {
    // File
    {"FileOpen1", QT_TRANSLATE_NOOP("TActionManager", "Open file"), "Ctrl+O", "open", false, nullptr},
    {"ActionBatchImport", QT_TRANSLATE_NOOP("TActionManager", "Import batch"), "", "import", false, nullptr},
    {"FileSaveAs1", QT_TRANSLATE_NOOP("TActionManager", "Save as..."), "", "saveas", false, nullptr},
    {"ActionShowAPicture", QT_TRANSLATE_NOOP("TActionManager", "A-scan image"), "", "ascan", false, nullptr},
    {"DirectImport", QT_TRANSLATE_NOOP("TActionManager", "Direct Import"), "", "directimport", false, nullptr},
    {"ActionTextExport", QT_TRANSLATE_NOOP("TActionManager", "Text"), "", "export-text", false, nullptr},
    {"ActionExcelExport", QT_TRANSLATE_NOOP("TActionManager", "Excel document"), "", "export-sheet", false, nullptr},
    {"ActionCsvExport", QT_TRANSLATE_NOOP("TActionManager", "CSV file"), "", "export-sheet", false, nullptr},
    {"ActionExportPDF", QT_TRANSLATE_NOOP("TActionManager", "PDF document"), "", "export-pdf", false, nullptr},
    {"PrintDlg1", QT_TRANSLATE_NOOP("TActionManager", "Print"), "Ctrl+P", "print", false, nullptr},
    {"ProgSetup", QT_TRANSLATE_NOOP("TActionManager", "Settings"), "", "settings", false, nullptr},
    {"FileExit1", QT_TRANSLATE_NOOP("TActionManager", "Quit"), "Alt+F4", "quit", false, nullptr},
    // Edit
    {"EditUndo1", QT_TRANSLATE_NOOP("TActionManager", "Undo"), "Ctrl+Z", "undo", false, nullptr},
    {"EditCut1", QT_TRANSLATE_NOOP("TActionManager", "Cut"), "Ctrl+X", "cut", false, nullptr},
    {"EditCopy1", QT_TRANSLATE_NOOP("TActionManager", "Copy"), "Ctrl+C", "copy", false, nullptr},
    {"EditPaste1", QT_TRANSLATE_NOOP("TActionManager", "Paste"), "Ctrl+V", "paste", false, nullptr},
    {"EditSelectAll1", QT_TRANSLATE_NOOP("TActionManager", "Select all"), "Ctrl+A", "selectall", false, nullptr},
    // View
    {"ShellViewList", QT_TRANSLATE_NOOP("TActionManager", "List"), "", "view-list", true, nullptr},
    {"ShellViewDetail", QT_TRANSLATE_NOOP("TActionManager", "Details"), "", "view-details", true, nullptr},
    {"ShellViewSymbol", QT_TRANSLATE_NOOP("TActionManager", "Symbols"), "", "view-symbols", true, nullptr},
    // Help
    {"ActionHelp", QT_TRANSLATE_NOOP("TActionManager", "Help"), "", "help", false, nullptr},
    {"ActionLanguageGerman", QT_TRANSLATE_NOOP("TActionManager", "German"), "", "", true, nullptr},
    {"ActionLanguageEnglish", QT_TRANSLATE_NOOP("TActionManager", "English"), "", "", true, nullptr},
    {"ActionLanguageSpanish", QT_TRANSLATE_NOOP("TActionManager", "Spanish"), "", "", true, nullptr},
    {"ActionLanguageFrench", QT_TRANSLATE_NOOP("TActionManager", "French"), "", "", true, nullptr},
    {"ActionCommLog", QT_TRANSLATE_NOOP("TActionManager", "Save communication log..."), "", "", true, nullptr},
    {"ActionAbout", QT_TRANSLATE_NOOP("TActionManager", "About this program"), "", "about", false, nullptr},
    // Shortcut-only
    {"ActionCancel", QT_TRANSLATE_NOOP("TActionManager", "Cancel"), "Esc", "", false, nullptr},
    {"ActionDialogScreen", QT_TRANSLATE_NOOP("TActionManager", "Dialogscreen"), "Ctrl+Alt+D", "", false, nullptr},
    // Notes editor
    {"ActionFormatBold", QT_TRANSLATE_NOOP("TActionManager", "Bold"), "Ctrl+B", "format-bold", true, nullptr},
    {"ActionFormatItalic", QT_TRANSLATE_NOOP("TActionManager", "Italic"), "Ctrl+I", "format-italic", true, nullptr},
    {"ActionFormatUnderline", QT_TRANSLATE_NOOP("TActionManager", "Underline"), "Ctrl+U", "format-underline", true, nullptr},
    {"ActionAlignLeft", QT_TRANSLATE_NOOP("TActionManager", "Align left"), "", "align-left", true, nullptr},
    {"ActionAlignCenter", QT_TRANSLATE_NOOP("TActionManager", "Center"), "", "align-center", true, nullptr},
    {"ActionAlignRight", QT_TRANSLATE_NOOP("TActionManager", "Align right"), "", "align-right", true, nullptr},
    {"ActionBullets", QT_TRANSLATE_NOOP("TActionManager", "Bullets"), "", "bullets", true, nullptr},
    // Gauge explorer
    {"ActionZQParameter", QT_TRANSLATE_NOOP("TActionManager", "New Parameter"), "", "zqparameter", false, nullptr},
    {"ActionNewDir", QT_TRANSLATE_NOOP("TActionManager", "New directory"), "", "newdir", false, nullptr},
    {"ActionNewBatch", QT_TRANSLATE_NOOP("TActionManager", "New batch"), "", "newbatch", false, nullptr},
    {"ActionRename", QT_TRANSLATE_NOOP("TActionManager", "Rename"), "", "rename", false, nullptr},
    {"ActionDelete", QT_TRANSLATE_NOOP("TActionManager", "Delete"), "", "delete", false, nullptr},
    {"ActionInsertStructure", QT_TRANSLATE_NOOP("TActionManager", "Insert file-structure at cursor position"), "",
     "insertstructure", false, QT_TRANSLATE_NOOP("TActionManager", "Insert data structure from the cursor position")},
    {"ActionQuickInfo", QT_TRANSLATE_NOOP("TActionManager", "Quick info"), "", "quickinfo", false, nullptr},
    {"ActionDownload", QT_TRANSLATE_NOOP("TActionManager", "Download"), "", "download", false, nullptr},
    // File browser
    {"ActionShellTreeBack", QT_TRANSLATE_NOOP("TActionManager", "Back"), "", "back", false, nullptr},
    {"ActionShellTreeUp", QT_TRANSLATE_NOOP("TActionManager", "One level up"), "", "up", false, nullptr},
    {"ActionDeleteFile", QT_TRANSLATE_NOOP("TActionManager", "Delete"), "", "trash", false, nullptr},
    {"ActionShellCreateDirectory", QT_TRANSLATE_NOOP("TActionManager", "Create directory"), "", "createdir", false, nullptr},
    {"ActionShellTreeDropDown", QT_TRANSLATE_NOOP("TActionManager", "Show directory tree"), "", "dirtree", true, nullptr},
};

// Each row names a menu, an optional submenu, and an action or "-" for a separator; menus and
// submenus appear in the order of their first row. Only the first row for each caption wraps it in
// QT_TRANSLATE_NOOP, which marks it for translation and yields the same text, so later rows with
// the plain literal still match that menu.
const QList<TMenuEntry> MenuTable = {
    {QT_TRANSLATE_NOOP("TActionManager", "&File"), "", "FileOpen1"},
    {"&File", "", "ActionBatchImport"},
    {"&File", "", "FileSaveAs1"},
    {"&File", "", "ActionShowAPicture"},
    {"&File", "", "-"},
    {"&File", "", "DirectImport"},
    {"&File", QT_TRANSLATE_NOOP("TActionManager", "Export as"), "ActionTextExport"},
    {"&File", "Export as", "ActionExcelExport"},
    {"&File", "Export as", "ActionCsvExport"},
    {"&File", "Export as", "ActionExportPDF"},
    {"&File", "", "-"},
    {"&File", "", "PrintDlg1"},
    {"&File", "", "-"},
    {"&File", "", "ProgSetup"},
    {"&File", "", "FileExit1"},
    {QT_TRANSLATE_NOOP("TActionManager", "&Edit"), "", "EditUndo1"},
    {"&Edit", "", "-"},
    {"&Edit", "", "EditCut1"},
    {"&Edit", "", "EditCopy1"},
    {"&Edit", "", "EditPaste1"},
    {"&Edit", "", "-"},
    {"&Edit", "", "EditSelectAll1"},
    {QT_TRANSLATE_NOOP("TActionManager", "&View"), "", "ShellViewList"},
    {"&View", "", "ShellViewDetail"},
    {"&View", "", "ShellViewSymbol"},
    {QT_TRANSLATE_NOOP("TActionManager", "&Help"), "", "ActionHelp"},
    {"&Help", "", "-"},
    {"&Help", QT_TRANSLATE_NOOP("TActionManager", "Language"), "ActionLanguageGerman"},
    {"&Help", "Language", "ActionLanguageEnglish"},
    {"&Help", "Language", "ActionLanguageSpanish"},
    {"&Help", "Language", "ActionLanguageFrench"},
    {"&Help", "", "ActionCommLog"},
    {"&Help", "", "ActionAbout"},
};

// Order of the main tool bar; each "-" becomes a separator, which TidySeparators later hides or
// shows.
const QStringList ToolBarTable = {
    "FileOpen1", "-", "EditCut1", "EditCopy1", "EditPaste1", "EditUndo1", "-", "DirectImport", "-",
    "PrintDlg1", "-", "ActionTextExport", "ActionExcelExport", "ActionExportPDF", "-", "ActionAbout",
};

// The file browser's tool bar, which has no separators.
const QStringList ShellToolBarTable = {
    "ActionShellTreeBack", "ActionShellTreeUp", "ActionDeleteFile", "ActionShellCreateDirectory",
    "ActionShellTreeDropDown",
};

// Actions whose feature has not landed yet. They sit in a disabled group, so
// that no enabling elsewhere (a switch, a state table) turns them on while
// they do nothing; a feature that lands takes its actions out of this list.
const QStringList NotYetAvailable = {
    "ActionDialogScreen",
    "ActionFormatBold", "ActionFormatItalic", "ActionFormatUnderline", "ActionAlignLeft", "ActionAlignCenter",
    "ActionAlignRight", "ActionBullets",
};

// Off until the gauge explorer enables them by its action table; they then
// lose the "not available" note.
const QStringList OffUntilEnabled = {"ActionQuickInfo", "ActionDownload", "ActionNewBatch", "ActionNewDir",
                                     "ActionRename", "ActionDelete", "ActionInsertStructure", "ActionZQParameter",
                                     "DirectImport"};

// Off until a batch is shown.
const QStringList BatchActions = {"ActionBatchImport", "FileSaveAs1", "ActionExcelExport", "ActionCsvExport",
                                  "ActionTextExport", "ActionExportPDF", "PrintDlg1"};

// Check items that behave as one radio group each.
const QList<QStringList> RadioGroups = {
    {"ShellViewList", "ShellViewDetail", "ShellViewSymbol"},
    {"ActionLanguageGerman", "ActionLanguageEnglish", "ActionLanguageSpanish", "ActionLanguageFrench"},
};

// Looks up texts in the TActionManager context, the same context every QT_TRANSLATE_NOOP here
// marks them with.
QString Translate(const char *text)
{
    return QCoreApplication::translate("TActionManager", text);
}

QString NotAvailableHint(const QAction *action)
{
    // Inserts the tooltip as it is at the time of the call, so "Bold" becomes "Bold (not available
    // yet)".
    return Translate(QT_TRANSLATE_NOOP("TActionManager", "%1 (not available yet)")).arg(action->toolTip());
}

} // namespace

TActionManager::TActionManager(QWidget *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("ActionManager1"));
    for (const TActionDef &def : ActionTable) {
        auto *action = new QAction(Translate(def.Caption), owner);
        action->setObjectName(QString::fromLatin1(def.Name));
        // An empty string in the table means no shortcut or no icon; only the first character is
        // tested.
        if (*def.Shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut)));
        if (*def.Icon)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(def.Icon))));
        action->setCheckable(def.Checkable);
        // Without a hint, the tooltip stays what QAction derives from the caption, and
        // NotAvailableHint later wraps that text.
        if (def.Hint)
            action->setToolTip(Translate(def.Hint));
        // The hash serves lookups by name and the list keeps table order; both point to the same
        // actions, which are parented to the owner widget.
        FActions.insert(action->objectName(), action);
        FOrder << action;
    }
    for (const QStringList &names : RadioGroups) {
        // A new QActionGroup is exclusive by default, so checking one view or one language
        // unchecks the others in its group.
        auto *group = new QActionGroup(this);
        for (const QString &name : names)
            group->addAction(Action(name));
    }
    // Runs once every action is registered, because it looks them up by name.
    HoldBackUnavailable();
}

void TActionManager::HoldBackUnavailable()
{
    auto *held = new QActionGroup(this);
    held->setObjectName(QStringLiteral("NotYetAvailable"));
    // With no exclusion, the checkable formatting actions in this group do not uncheck one
    // another.
    held->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // Each held action's tooltip gets the note, and nothing here restores it.
    for (const QString &name : NotYetAvailable) {
        QAction *action = Action(name);
        action->setToolTip(NotAvailableHint(action));
        held->addAction(action);
    }
    // Disabling the group disables every action in it.
    held->setEnabled(false);

    // Plain disabling: these actions get no note and no tooltip restore when they are enabled.
    for (const QString &name : BatchActions)
        Action(name)->setEnabled(false);

    for (const QString &name : OffUntilEnabled) {
        QAction *action = Action(name);
        // The tooltip is captured before the note replaces it, so the lambda can put the original
        // back.
        const QString hint = action->toolTip();
        action->setEnabled(false);
        action->setToolTip(NotAvailableHint(action));
        // The restore happens only on enabling; disabling again keeps the plain tooltip and adds
        // no note.
        connect(action, &QAction::enabledChanged, action, [action, hint](bool enabled) {
            if (enabled)
                action->setToolTip(hint);
        });
    }
}

QAction *TActionManager::Action(const QString &name) const
{
    QAction *action = FActions.value(name);
    // An unknown name stops a debug build, with the name in the message; otherwise null is
    // returned.
    Q_ASSERT_X(action, "TActionManager::Action", qPrintable(name));
    return action;
}

void TActionManager::BuildMenus(QMenuBar *bar) const
{
    // Keyed by untranslated captions, with submenus stored under "menu/submenu" such as
    // "&File/Export as", so translated texts never affect the lookup.
    QHash<QString, QMenu *> menus;
    for (const TMenuEntry &entry : MenuTable) {
        const QString menuKey = QString::fromLatin1(entry.Menu);
        QMenu *menu = menus.value(menuKey);
        if (!menu) {
            menu = bar->addMenu(Translate(entry.Menu));
            menus.insert(menuKey, menu);
        }
        if (*entry.Submenu) {
            const QString subKey = menuKey + QLatin1Char('/') + QString::fromLatin1(entry.Submenu);
            QMenu *sub = menus.value(subKey);
            if (!sub) {
                sub = menu->addMenu(Translate(entry.Submenu));
                menus.insert(subKey, sub);
            }
            menu = sub;
        }
        // When the row names a submenu, menu already points to it, so the separator or action goes
        // into the submenu.
        if (qstrcmp(entry.Action, "-") == 0)
            menu->addSeparator();
        else
            menu->addAction(Action(QString::fromLatin1(entry.Action)));
    }
}

// Shared by both tool-bar builders; every name other than "-" must be a registered action.
static void FillToolBar(const TActionManager &manager, QToolBar *bar, const QStringList &layout)
{
    for (const QString &name : layout) {
        if (name == QLatin1String("-"))
            bar->addSeparator();
        else
            bar->addAction(manager.Action(name));
    }
}

void TActionManager::BuildToolBar(QToolBar *bar) const
{
    FillToolBar(*this, bar, ToolBarTable);
}

void TActionManager::BuildShellToolBar(QToolBar *bar) const
{
    FillToolBar(*this, bar, ShellToolBarTable);
}

// Hides leading, trailing and repeated separators around hidden actions. Trace: Open, -, Cut
// (hidden), -, Print gives Open, one separator, Print, because the first separator becomes
// pending, the second replaces it, and the second is shown when Print is reached.
void TActionManager::TidySeparators(QToolBar *bar)
{
    if (!bar)
        return;
    // pending is a separator to show if a visible action follows; anyVisible stays false until the
    // first visible action, so a leading separator never becomes pending.
    QAction *pending = nullptr;
    bool anyVisible = false;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            // Every separator starts hidden and is shown only through pending, so trailing
            // separators stay hidden.
            action->setVisible(false);
            if (anyVisible)
                pending = action;
        } else if (action->isVisible()) {
            if (pending)
                pending->setVisible(true);
            // A visible action clears pending, so only one separator is ever shown between two
            // visible actions.
            pending = nullptr;
            anyVisible = true;
        }
    }
}

// The table accessors return references to the static tables, which last for the whole program.
const QList<TActionDef> &TActionManager::Definitions()
{
    return ActionTable;
}

const QList<TMenuEntry> &TActionManager::MenuLayout()
{
    return MenuTable;
}

const QStringList &TActionManager::ToolBarLayout()
{
    return ToolBarTable;
}
