/*
 * Shows the work-type dialog and tracks it by a QPointer, which clears itself once the closed
 * dialog is deleted.
 */
#include "app/ui/KTWorkTypeEditorWindow.h"

KTWorkTypeEditorWindow::~KTWorkTypeEditorWindow() {
    delete editor_;
}

void KTWorkTypeEditorWindow::openWorkType(const std::shared_ptr<KTWorkType>& workType,
                                          std::function<void(bool)> ended) {
    // Rejecting emits finished, so the earlier opener hears ended(false) before the new editor is
    // made.
    if (editor_) editor_->reject();
    auto* editor = new KTWorkTypeSettingsWindowController(parentWindow_ ? parentWindow_() : nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->setWorkType(workType);
    QObject::connect(editor, &QDialog::finished, editor,
                     [ended = std::move(ended)](int result) { ended(result == QDialog::Accepted); });
    editor_ = editor;
    editor->open();
}
