// The forward module's one entry point, which the process entry looks up for a start with files or links.
#include "DirectForward.h"
#include "ForwardStart.h"

#include <algorithm>

extern "C" __attribute__((visibility("default"))) int quorvalen_forward_main(ForwardStart* start)
{
    if (!start || start->version != ForwardStart::currentVersion)
        return 1;
    QList<QUrl> urls;
    urls.reserve(start->urlCount);
    for (int i = 0; i < start->urlCount; ++i)
        urls.append(QUrl(QString::fromLatin1(start->urls[i]), QUrl::StrictMode));
    const DirectForward::Left left = DirectForward::openWhatNeedsNoQuestion(urls);
    // Left are the URLs of the batch that were not opened, in order: walk both together. The same URL twice
    // meets the same fate.
    qsizetype next = 0;
    for (int i = 0; i < start->urlCount; ++i) {
        const QUrl& url = urls.at(i);
        if (next >= left.urls.size() || left.urls.at(next) != url) {
            start->fates[i] = ForwardStart::opened;
            continue;
        }
        ++next;
        const auto notStarted =
            std::ranges::find(left.notStarted, url, &DirectForward::Left::NotStarted::url);
        if (left.missing.contains(url)) {
            start->fates[i] = ForwardStart::missing;
        } else if (left.noApp.contains(url)) {
            start->fates[i] = ForwardStart::noApp;
        } else if (notStarted != left.notStarted.cend()) {
            start->fates[i] = ForwardStart::notStarted;
            if (start->tellNotStarted)
                start->tellNotStarted(start->tellNotStartedContext, i,
                                      notStarted->appName.toUtf8().constData(),
                                      notStarted->reason.toUtf8().constData());
        } else {
            start->fates[i] = ForwardStart::left;
        }
    }
    return 0;
}
