// Reading a large result fragment: the document tree against the streaming
// reader that SoapResult uses. Besides the time, each run reports the bytes
// held once the records are read ("held_bytes", from the allocator) and their
// ratio to the text ("held_per_text_byte"); compare the two rows of one run.
//
//   ./bin/answer_reading_benchmark --benchmark_counters_tabular=true
#include "platform/Xml.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

// A fragment of about 4 MB (the standard bound) of short records, the shape
// that costs the most per byte.
const std::string& fragment() {
    static const std::string text = [] {
        std::string out = "<NewDataSet>";
        for (int i = 0; out.size() < (4u << 20) - 200; ++i)
            out += "<T><code>200</code><n>" + std::to_string(i) + "</n><s>鼓楼</s></T>";
        return out + "</NewDataSet>";
    }();
    return text;
}

size_t bytesInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void report(benchmark::State& state, size_t held) {
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["held_per_text_byte"] = static_cast<double>(held) / static_cast<double>(fragment().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fragment().size()));
}

// The tree is held while the records are copied out of it: that is the peak.
void BM_DocumentTree(benchmark::State& state) {
    const auto& text = fragment();
    size_t held = 0;
    for (auto _ : state) {
        size_t before = bytesInUse();
        auto doc = platform::XmlDocument::parse(text);
        platform::XmlRecordSet set;
        for (auto record = doc->root().firstChild(); record; record = record.nextSibling()) {
            set.records.emplace_back();
            for (auto field = record.firstChild(); field; field = field.nextSibling())
                set.records.back().emplace_back(field.name(), field.text());
        }
        held = bytesInUse() - before;
        benchmark::DoNotOptimize(set);
    }
    report(state, held);
}
BENCHMARK(BM_DocumentTree)->Unit(benchmark::kMillisecond);

void BM_StreamingRecords(benchmark::State& state) {
    const auto& text = fragment();
    size_t held = 0;
    for (auto _ : state) {
        size_t before = bytesInUse();
        auto set = platform::parseXmlRecords(text);
        held = bytesInUse() - before;
        benchmark::DoNotOptimize(set);
    }
    report(state, held);
}
BENCHMARK(BM_StreamingRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
