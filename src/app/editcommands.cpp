#include "app/editcommands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

bool EditAbilities::allows(EditCommand c) const {
    switch (c) {
        case EditCommand::Undo: return undo;
        case EditCommand::Cut: return cut;
        case EditCommand::Copy: return copy;
        case EditCommand::Paste: return paste;
        case EditCommand::Delete: return del;
        case EditCommand::SelectAll: return selectAll;
    }
    return false;
}

QLineEdit* editableLine(QWidget* focus) {
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return line;
    // Date and time controls are spin boxes to Qt, and their editor is a child line edit. A null
    // focus fails both casts and ends in nullptr.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
    return nullptr;
}

namespace {

bool clipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Qt may return no data object at all, hence the null test.
    return data && data->hasText();
}

// What a text box allows, given whether it is read-only and what its cursor holds.
template <class Box>
EditAbilities boxAbilities(Box* box) {
    EditAbilities a;
    const bool writable = !box->isReadOnly();
    const bool selected = box->textCursor().hasSelection();
    a.undo = writable && box->document()->isUndoAvailable();
    a.cut = writable && selected;
    a.copy = selected;
    a.paste = writable && box->canPaste();
    a.del = writable && selected;
    a.selectAll = !box->document()->isEmpty();
    return a;
}

// A template because QTextEdit and QPlainTextEdit offer these calls without a common base that
// declares them.
template <class Box>
void runOnBox(Box* box, EditCommand c) {
    switch (c) {
        case EditCommand::Undo: box->undo(); return;
        case EditCommand::Cut: box->cut(); return;
        case EditCommand::Copy: box->copy(); return;
        case EditCommand::Paste: box->paste(); return;
        // textCursor() returns a copy, but one that edits the same document, so the removal shows
        // in the box.
        case EditCommand::Delete: box->textCursor().removeSelectedText(); return;
        case EditCommand::SelectAll: box->selectAll(); return;
    }
}

}  // namespace

EditAbilities editAbilities(QWidget* focus) {
    if (QLineEdit* line = editableLine(focus)) {
        const auto* spin = qobject_cast<QAbstractSpinBox*>(focus);
        const bool writable = !line->isReadOnly() && !(spin && spin->isReadOnly());
        // Masked text must not reach the clipboard: with three characters selected in a password
        // field, cut and copy are off while delete stays on.
        const bool plain = line->echoMode() == QLineEdit::Normal;
        EditAbilities a;
        a.undo = writable && line->isUndoAvailable();
        a.cut = writable && plain && line->hasSelectedText();
        a.copy = plain && line->hasSelectedText();
        a.paste = writable && clipboardHasText();
        a.del = writable && line->hasSelectedText();
        a.selectAll = !line->text().isEmpty();
        return a;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return boxAbilities(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return boxAbilities(plain);
    return {};
}

void runEditCommand(QWidget* focus, EditCommand c) {
    // Asked again at the moment of the command, since the field may have changed after a menu item
    // was enabled.
    if (!editAbilities(focus).allows(c)) return;
    if (QLineEdit* line = editableLine(focus)) {
        switch (c) {
            case EditCommand::Undo: line->undo(); return;
            case EditCommand::Cut: line->cut(); return;
            case EditCommand::Copy: line->copy(); return;
            case EditCommand::Paste: line->paste(); return;
            // Without a selection del() would remove the character after the cursor; the test
            // above lets Delete through only with one.
            case EditCommand::Delete: line->del(); return;
            case EditCommand::SelectAll: line->selectAll(); return;
        }
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return runOnBox(text, c);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return runOnBox(plain, c);
}

void finishEntry(QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->interpretText();
}
