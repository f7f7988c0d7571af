/*
 * Handles input on the main window's own controls. A form-wide event filter routes key presses,
 * input method events, clicks and context menu requests from the two text fields to per-field
 * handlers; releases on skin buttons open the menu or hide the window. Key handling works on the
 * character code that TypedCharacter derives, so Ctrl+A selects all and Ctrl+C copies in both
 * fields, while the translation field takes no typed text. Edit menus are rebuilt on each request
 * from editMenuCaptions_.
 */
#include "app/OstrelMainUnit.h"

// Keys, clicks and the edit menus of the window's own controls.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace ostrel {

namespace {

// The character a key press types, as the field's key handler sees it: Ctrl+A is 1,
// Ctrl+C is 3; 0 for keys that type nothing (arrows, modifiers).
int TypedCharacter(const QKeyEvent* event) {
    // Ctrl with a letter maps to the letter's place in the alphabet and is checked before the
    // event text: Ctrl+C gives Key_C - Key_A + 1 = 3.
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    if (control && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        return event->key() - Qt::Key_A + 1;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Delete:
            return 127;
        default:
            break;
    }
    // Any other key yields the first UTF-16 unit of its text, for example 97 for a, or 0 when it
    // types nothing.
    const QString text = event->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

}  // namespace

void TOstrelMainForm::StandartButtonClick() {
    SetAdvancedMode(true);
}
void TOstrelMainForm::AdvanceButtonClick() {
    SetAdvancedMode(false);
}

void TOstrelMainForm::bsSkinMemo1Click() {
    // A click clears the field only while it still shows the placeholder, so real text is never
    // lost this way.
    if (bsSkinMemo1->toPlainText() == PlaceholderText())
        bsSkinMemo1->clear();
}

bool TOstrelMainForm::bsSkinMemo1KeyPress(QKeyEvent* event) {
    switch (TypedCharacter(event)) {
        case 1:
            bsSkinMemo1->selectAll();
            return true;
        case 3:
            bsSkinMemo1->copy();
            return true;
        // Any other key returns false, so the field edits normally.
        default:
            return false;
    }
}

bool TOstrelMainForm::bsSkinMemo2KeyPress(QKeyEvent* event) {
    // Backspace (8), Delete (127) and Return (13) count as typed characters here, so they are
    // swallowed along with printable ones.
    const int ch = TypedCharacter(event);
    if (ch == 1)
        bsSkinMemo2->selectAll();
    if (ch == 3)
        bsSkinMemo2->copy();
    // Every character is consumed, so nothing can be typed into the translation; keys that
    // type nothing (arrows, page keys) still move the cursor. Tab and Escape go on.
    return ch != 0 && ch != 9 && ch != 27;
}

// Esc puts the window away in both modes. In another window of the program (the about box)
// it closes that window only.
void TOstrelMainForm::OnShortCut(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape)
        return;
    const QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != this)
        return;
    ZozeHide();
}

bool TOstrelMainForm::bsBusinessSkinForm1ActivateCustomObject(const QString&) {
    return true;
}

void TOstrelMainForm::bsBusinessSkinForm1MouseUpEvent(const QString& idName, const QPoint& cursor) {
    if (idName == "preferences_button") {
        if (QMenu* menu = PopupMenu())
            menu->popup(cursor + QPoint(5, 5));
    } else if (idName == "minimize_button" || idName == "close_button") {
        // Both minimize and close take the same path as Esc.
        ZozeHide();
    }
}

bool TOstrelMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Until the controls exist there are no fields to compare against, so events pass straight
    // through.
    if (!ControlsBuilt())
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == bsSkinMemo1)
            return bsSkinMemo1KeyPress(key);
        if (watched == bsSkinMemo2)
            return bsSkinMemo2KeyPress(key);
        return false;
    }
    // Input method commits would bypass the key filter, so they are swallowed for the translation
    // field.
    if (watched == bsSkinMemo2 && type == QEvent::InputMethod)
        return true;
    if (type == QEvent::MouseButtonPress && watched == bsSkinMemo1->viewport()) {
        bsSkinMemo1Click();
        // Returning false lets the press still reach the field and place the cursor.
        return false;
    }
    if (type == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (watched == bsSkinMemo1->viewport() || watched == bsSkinMemo1) {
            ShowEditMenu(bsSkinMemo1, menuEvent->globalPos());
            return true;
        }
        if (watched == bsSkinMemo2->viewport() || watched == bsSkinMemo2) {
            ShowEditMenu(bsSkinMemo2, menuEvent->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TOstrelMainForm::ShowEditMenu(MemoField* field, const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName("EditMenu");
    // A new menu is made per request and deletes itself when closed, so its enabled states reflect
    // the field at that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool hasSelection = field->textCursor().hasSelection();
    auto add = [&](const char* id, bool enabled, auto action) {
        QAction* item = menu->addAction(editMenuCaptions_[id]);
        item->setObjectName(id);
        item->setEnabled(enabled);
        // With field as the context object, the connection is dropped if the field goes away
        // first.
        connect(item, &QAction::triggered, field, action);
    };
    add("strBS_EDIT_UNDO", field->document()->isUndoAvailable(), [field] { field->undo(); });
    menu->addSeparator();
    add("strBS_EDIT_CUT", hasSelection, [field] { field->cut(); });
    add("strBS_EDIT_COPY", hasSelection, [field] { field->copy(); });
    add("strBS_EDIT_PASTE", field->canPaste(), [field] { field->paste(); });
    add("strBS_EDIT_DELETE", hasSelection, [field] { field->textCursor().removeSelectedText(); });
    menu->addSeparator();
    add("strBS_EDIT_SELECTALL", !field->document()->isEmpty(), [field] { field->selectAll(); });
    menu->popup(globalPos);
}

}  // namespace ostrel
