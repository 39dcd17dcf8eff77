// Qt's messages held back while the application object is being built.
#include <gtest/gtest.h>

#include <QString>
#include <mutex>
#include <thread>
#include <vector>

#include "forms/qt/application.h"

namespace forms::qt::testing {
namespace {

std::mutex g_seenLock;
std::vector<QString> g_seen;

void Record(QtMsgType, const QMessageLogContext&, const QString& text) {
  const std::lock_guard lock(g_seenLock);
  g_seen.push_back(text);
}

// Qt has threads of its own while the application object is built (the X
// connection's reader, D-Bus), and may report from any of them.
TEST(StartupMessagesTest, MessagesFromSeveralThreadsAreHeldThenAllGoOutInTheirOrder) {
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  g_seen.clear();
  const QtMessageHandler before = qInstallMessageHandler(Record);
  {
    const StartupMessages held;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < kEach; ++i) qInfo("%d %d", t, i);
      });
    }
    for (std::thread& thread : threads) thread.join();
    const std::lock_guard lock(g_seenLock);
    EXPECT_TRUE(g_seen.empty()) << "went out while held: " << g_seen.front().toStdString();
  }
  qInstallMessageHandler(before);

  ASSERT_EQ(g_seen.size(), std::size_t{kThreads * kEach});
  std::vector<int> next(kThreads, 0);
  for (const QString& text : g_seen) {
    const int thread = text.section(QLatin1Char(' '), 0, 0).toInt();
    const int number = text.section(QLatin1Char(' '), 1, 1).toInt();
    ASSERT_EQ(number, next[static_cast<std::size_t>(thread)]++) << "from thread " << thread;
  }
}

}  // namespace
}  // namespace forms::qt::testing
