// The forward module's one entry point, which the process entry looks up for a start with files or links.
#include "DirectForward.h"
#include "ForwardStart.h"

extern "C" __attribute__((visibility("default"))) int quorvalen_forward_main(ForwardStart* start)
{
    if (!start || start->version != ForwardStart::currentVersion)
        return 1;
    QList<QUrl> urls;
    urls.reserve(start->urlCount);
    for (int i = 0; i < start->urlCount; ++i)
        urls.append(QUrl(QString::fromLatin1(start->urls[i]), QUrl::StrictMode));
    const QList<QUrl> left = DirectForward::openWhatNeedsNoQuestion(urls);
    // Left are the URLs of the batch that were not opened, in order: walk both together.
    qsizetype next = 0;
    for (int i = 0; i < start->urlCount; ++i) {
        const bool isLeft = next < left.size() && left.at(next) == urls.at(i);
        start->left[i] = isLeft ? 1 : 0;
        if (isLeft)
            ++next;
    }
    return 0;
}
