/*
 * Checks the layer between the filters and their host: borrowed memory, status codes, and rows
 * handed out in bands. Most tests derive a small host from TestHost that misbehaves in one call,
 * wrap it in Plugin::HostGPGPU, and look at what is thrown and at how many blocks are still on
 * loan. The band tests go through runBands, which uses whichever host is current; a HostGuard puts
 * the wrapped one in that place for its scope.
 */
#include <gmock/gmock.h>

#include "host/exceptions.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Adapter = WithHost;
using BandRuns = WithHost;

TEST_F(Adapter, PlanesBorrowFromTheHostUnlessEmpty) {
  const Plane empty(0, 5);
  EXPECT_EQ(host.blocksOnLoan, 0);
  FloatPlane plane(2, 3);
  const FloatPlane shared = plane;
  plane = {};
  // The block outlives `plane` because `shared` still holds it; the empty plane never borrowed
  // one.
  EXPECT_EQ(host.blocksOnLoan, 1);
  // 65536 x 32768 is 2^31 samples, one more than an int can count.
  EXPECT_THROW(Plane(65536, 32768), std::bad_alloc);
}

TEST_F(Adapter, ABlockBeginsWithTheHandleThroughWhichItGoesBack) {
  struct Lending : TestHost {
    Handle allocateHandle(std::size_t bytes) override {
      asked.push_back(bytes);
      return lent.emplace_back(TestHost::allocateHandle(bytes));
    }
    std::vector<std::size_t> asked;
    std::vector<Handle> lent;
  } outer;
  // With handles that are not addresses, code that uses a handle as a pointer without mapping it
  // is found out.
  outer.handlesAreAddresses = false;
  Plugin::HostGPGPU lender(outer);
  auto* storage = static_cast<char*>(lender.allocate(100));
  // The 100 bytes asked for grow by 16 in front, where the handle is kept. deallocate is given
  // only the storage pointer and finds the handle there.
  EXPECT_EQ(outer.asked, std::vector<std::size_t>{116});
  EXPECT_EQ(storage - 16, outer.handlePointer(outer.lent.at(0)));
  lender.deallocate(storage);
  lender.deallocate(nullptr);
  EXPECT_EQ(outer.blocksOnLoan, 0);
}

TEST_F(Adapter, NullAddressIsOutOfMemoryAndAnUnmappedHandleGoesBack) {
  struct Unmappable : TestHost {
    void* handlePointer(Handle /*handle*/) override {
      answer(code, "unmapped");
      return nullptr;
    }
    ErrorCode code = ErrorCode::None;
  } outer;
  Plugin::HostGPGPU failing(outer);
  EXPECT_THROW(failing.allocate(8), std::bad_alloc);
  outer.code = ErrorCode::EngineException;
  EXPECT_THROW(failing.allocate(8), Exception);
  // Adding the 16 bytes to SIZE_MAX would wrap around to 15, so the size has to be refused before
  // the sum is used.
  EXPECT_THROW(failing.allocate(SIZE_MAX), std::bad_alloc);
  EXPECT_EQ(outer.blocksOnLoan, 0);
}

TEST_F(Adapter, AMessageWithoutAFailureIsDropped) {
  host.answer(ErrorCode::None, "by the way");
  Plugin::checkHostStatus(host, "workerCount");
  EXPECT_EQ(host.statusMessage, nullptr);
}

// Whatever the status, a handle that comes with a failure is neither mapped nor released.
TEST_F(Adapter, AHandleThatComesWithAFailureStaysTheHosts) {
  struct Failing : TestHost {
    Handle allocateHandle(std::size_t bytes) override {
      lent = TestHost::allocateHandle(bytes);
      answer(code);
      return lent;
    }
    void* handlePointer(Handle handle) override {
      ++mapped;
      return TestHost::handlePointer(handle);
    }
    ErrorCode code{};
    Handle lent = nullptr;
    int mapped = 0;
  } outer;
  Plugin::HostGPGPU failing(outer);
  for (const std::uint32_t status : {1U, 3U, 6U, 7U, 1000U}) {
    outer.code = ErrorCode{status};
    EXPECT_ANY_THROW(failing.allocate(8)) << status;
    EXPECT_EQ(outer.mapped, 0) << status;
    EXPECT_EQ(outer.blocksOnLoan, 1) << status;
    // The adapter leaves this handle alone, so the test returns it; otherwise the count of 1 would
    // not hold for the next status.
    outer.releaseHandle(outer.lent);
  }
  outer.code = ErrorCode{7};
  EXPECT_THROW(failing.allocate(8), Plugin::UnknownHostFailure);
  outer.releaseHandle(outer.lent);
}

TEST_F(Adapter, AnyFailureOfACheckIsAStop) {
  struct Failing : TestHost {
    // Throwing an int shows that the type of the exception does not matter, and the next override
    // shows the same for a status.
    void abortCheck(Handle /*handle*/) override { throw 1; }
    void reportProgress(Handle, int, int) override { answer(ErrorCode::StdException, "busy"); }
  } outer;
  Plugin::HostGPGPU failing(outer);
  EXPECT_THROW(failing.abortCheck(nullptr), Plugin::Interrupted);
  EXPECT_THROW(failing.reportProgress(nullptr, 1, 10), Plugin::Interrupted);
}

TEST_F(BandRuns, AnInterruptionChangesItsTypeWhileInTheHost) {
  struct Watching : TestHost {
    void parallelFor(BandCallback callback, void* context, std::uint64_t count) override {
      EXPECT_THROW(TestHost::parallelFor(callback, context, count), Oru::Interrupted);
      // EXPECT_THROW has swallowed the exception, so the host throws a new one for runBands to
      // turn back into Plugin::Interrupted.
      throw Oru::Interrupted();
    }
  } outer;
  Plugin::HostGPGPU watched(outer);
  const Plugin::HostGuard inner(watched);
  EXPECT_THROW(runBands<int>(
                   {2}, 2, [](const int&, Rows) { throw Plugin::Interrupted(); }, 0),
               Plugin::Interrupted);
}

TEST_F(BandRuns, AreRefusedWhenTheHostMakesUpABandOrACount) {
  // bandsRun lists the bands whose rows are reached before the refusal, in order. It is empty
  // where the count is wrong, since not even the first band may start then.
  struct Case {
    Miscount miscount;
    std::vector<int> bandsRun;
    const char* refusal;
  };
  // A wrong count is refused at the first band, a made-up band after the real ones, a band run
  // again before it touches a row, and a skipped band once the host returns.
  for (const auto& [miscount, bandsRun, refusal] :
       {Case{{.extra = 1}, {0, 1, 2}, "the host ran band 3 of 3, but was asked for bands 0 to 2"},
        {{.told = 1}, {}, "the host ran band 0 of 4, but"},
        {{.told = -1}, {}, "the host ran band 0 of 2, but"},
        {{.extra = -1, .told = -1}, {}, "the host ran band 0 of 2, but"},
        {{.first = 1}, {1, 2}, "the host returned before it ran band 0 of 3"},
        {{.extra = -1}, {0, 1}, "the host returned before it ran band 2 of 3"},
        {{.again = 1}, {0, 1, 2}, "the host ran band 1 of 3 twice"}}) {
    SCOPED_TRACE(refusal);
    MiscountingHost outer(1, miscount);
    Plugin::HostGPGPU careless(outer);
    const Plugin::HostGuard inner(careless);
    using RowsRun = std::vector<std::pair<int, int>>;
    // The log has no lock and is compared in order, so this relies on the bands running one after
    // another.
    RowsRun ran;
    EXPECT_THAT(
        [&] {
          runBands<RowsRun*>(
              {3}, 16,
              [](RowsRun* const& log, Rows rows) { log->emplace_back(rows.first, rows.end); },
              &ran);
        },
        testing::ThrowsMessage<Exception>(testing::HasSubstr(refusal)));
    RowsRun expected;
    for (const int band : bandsRun) {
      const Rows rows = Span::part(band, 3, 16);
      expected.emplace_back(rows.first, rows.end);
    }
    EXPECT_EQ(ran, expected);
  }
}

TEST_F(BandRuns, CoverEveryRowOnceWithTheHostCurrent) {
  struct Case {
    int height, workers;
    std::int64_t halo;
    Bytes firstRowOfBand;
  };
  // Ten rows for four workers with a halo of 2 become two bands of five. Without a halo, three
  // workers start at rows 0, 3 and 6, and the last takes four rows. There are never more bands
  // than rows, and -1 workers still give one band.
  for (const Case& c : {Case{10, 4, 2, {0, 0, 0, 0, 0, 5, 5, 5, 5, 5}},
                        {10, 3, 0, {0, 0, 0, 3, 3, 3, 6, 6, 6, 6}},
                        {5, 8, 1, {0, 0, 0, 0, 0}},
                        {3, INT_MAX, 0, {0, 1, 2}},
                        {3, 4, INT_MAX, {0, 0, 0}},
                        {3, -1, 0, {0, 0, 0}}}) {
    host.workers = c.workers;
    // Rows start at 100, and a band adds its first row minus 100. A row run once ends at its
    // band's first row, a row left out stays at 100, and a row of the band from 5 run twice would
    // end at -90 before it is stored.
    Plane marks = Plane::filled(c.height, 1, 100);
    runBands<Plane*>(
        Bands::perWorker().forHalo(c.height, c.halo), c.height,
        [](Plane* const& plane, Rows rows) {
          // Borrowing a plane inside the band works only if the host is current on the thread that
          // runs it.
          const Plane hundreds = Plane::filled(rows.count(), 1, 100);
          for (int y = rows.first; y < rows.end; ++y) (*plane)(y, 0) += rows.first - hundreds(0, 0);
        },
        &marks);
    EXPECT_EQ(bytesOf(marks), c.firstRowOfBand);
  }
}

}  // namespace
}  // namespace Tests
