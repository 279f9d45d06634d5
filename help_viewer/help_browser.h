#pragma once
// The help window's document view: a rich-text browser that reads every page,
// style sheet and image through the checked reading of help_file.h and
// help_page_check.h. What cannot be shown is replaced by a one-line message
// in the view ("Cannot open FILE: why"), an image by a small grey frame;
// nothing is ever fetched from the network.
#include <QTextBrowser>

namespace VELK {

class Help_browser : public QTextBrowser {
public:
    explicit Help_browser(QWidget* parent);

    // The document a typed path names: a local path, relative ones looked up
    // in the search paths and then beside the current document, unless the
    // text is plainly an address (a scheme such as file:, http:). Empty for
    // addresses that are not files on this machine.
    QUrl typed_url(const QString& typed) const;

    // The message shown instead of a page that cannot be shown.
    static QString refusal(const QString& file, const QString& why);

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    // Every document is read as a page, whatever its name ends in.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    // The file a resource names: relative names beside the current document
    // when it is a file, then in the search paths; empty when the name is not
    // a local one.
    QString local_file(const QUrl& name) const;
};

} // namespace VELK
