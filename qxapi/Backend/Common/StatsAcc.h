#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace Quarrix {

inline constexpr int HISTO_MAXBUCKETS = 128;
inline constexpr int NO_HISTOGRAM = -1;

/// What all accumulators share.
class StatsAccBase {
public:
    /// Names the stream to which accumulators report as they are destroyed; null, as at first, silences them.
    /// It must outlive them, and IOPathStats reports only after the host program's static objects have gone.
    static void registerOutstats(std::ostream* os) { outstats = os; }

protected:
    static std::atomic<std::ostream*> outstats;
};

/// Sums up samples: their number, extremes, mean and standard deviation, and a histogram if asked.
///
/// One thread at a time sets it up and feeds it. Others may read the figures meanwhile, and then see some of
/// them a sample ahead of the rest.
template <typename T>
class StatsAcc : public StatsAccBase {
public:
    StatsAcc(const char* name, const char* units, bool printOnDestruction) {
        init(name, units, printOnDestruction);
    }

    StatsAcc(const char* name, const char* units, T histmin, T histmax, int nbuckets, bool printOnDestruction)
        : StatsAcc(name, units, printOnDestruction) {
        enableHistogram(histmin, histmax, nbuckets);
    }

    ~StatsAcc() { report(); }

    /// Starts afresh: no samples, none to skip, no scale and no histogram.
    void init(const char* name, const char* units, bool printOnDestruction) {
        _printOnDestruction = printOnDestruction;
        _scale = 0;
        _name = name;
        _units = units;
        _nskip = 0;
        _n = 0;
        _min = std::numeric_limits<T>::max();
        _max = std::numeric_limits<T>::lowest();
        _sum = 0;
        _sum2 = 0;
        _doHistogram = false;
    }

    /// Ignores the next `nskip` samples, such as those of a warm-up.
    void setSkip(int nskip) { _nskip = nskip; }

    /// Makes dump() divide its minimum, mean, maximum and deviation by `scale`, the number of units in a
    /// microsecond. 0 leaves them as they are.
    void scaleToUS(double scale) { _scale = scale; }

    /// Starts an empty histogram of equal buckets from `histmin` to `histmax`, or switches it off if there is
    /// no such range or `nbuckets` is NO_HISTOGRAM. Samples outside the range count in the first or the last
    /// bucket.
    /// @return the number of buckets, at most HISTO_MAXBUCKETS and none narrower than 1; else NO_HISTOGRAM.
    int enableHistogram(T histmin, T histmax, int nbuckets) {
        _doHistogram = nbuckets > 0 && histmax - histmin >= 1;
        if (!_doHistogram) {
            return NO_HISTOGRAM;
        }
        _histnbuckets =
            static_cast<int>(std::min<T>(std::min(nbuckets, HISTO_MAXBUCKETS), histmax - histmin));
        _histmin = histmin;
        _histmax = histmax;
        _histbucket = (histmax - histmin) / _histnbuckets;
        std::fill(_histogram.begin(), _histogram.end(), 0);
        return _histnbuckets;
    }

    void add(T sample) {
        if (_nskip > 0) {
            --_nskip;
            return;
        }
        _min = std::min<T>(_min, sample);
        _max = std::max<T>(_max, sample);
        _sum = _sum + sample;
        _sum2 = _sum2 + square(sample);
        if (_doHistogram) {
            Figure<long>& count = _histogram[bucketOf(sample)];
            count = count + 1;
        }
        _n = _n + 1;  // last, so that a reader who sees a sample counted finds it in the other figures
    }

    const std::string& name() const { return _name; }
    long nbSamples() const { return _n; }

    /// Without samples, the largest and the lowest T.
    T min() const { return _min; }
    T max() const { return _max; }

    /// The mean in the arithmetic of T, so without its fraction for integers; 0 without samples.
    double avg() const {
        const long n = _n;
        return n == 0 ? 0 : static_cast<double>(_sum / n);
    }

    /// The standard deviation, worked out from avg(); 0 without samples.
    double sd() const {
        const long n = _n;
        return n == 0 ? 0 : std::sqrt(std::max(0.0, _sum2 / static_cast<double>(n) - avg() * avg()));
    }

    /// Writes one line of figures, and then the histogram as XML if there is one.
    void dump(std::ostream& os) const {
        os << "StatsAcc  '" << _name << "'  [ " << scaled(min()) << " | " << scaled(avg()) << " | "
           << scaled(max()) << " ||  +/-" << scaled(sd()) << "  #" << nbSamples() << " ]" << std::endl;
        if (_doHistogram) {
            dumpHistogram(os);
        }
    }

    /// What the destructor does: dumps to the registered stream, if it was asked to and has samples.
    void report() const {
        std::ostream* os = outstats;
        if (_printOnDestruction && nbSamples() > 0 && os != nullptr) {
            dump(*os);
        }
    }

private:
    /// A number with one writer and any readers. On x86-64 it costs no more than a plain one.
    template <typename Number>
    class Figure {
    public:
        operator Number() const { return _value.load(std::memory_order_acquire); }
        Figure& operator=(Number value) {
            _value.store(value, std::memory_order_release);
            return *this;
        }

    private:
        std::atomic<Number> _value{0};
    };

    static double square(T value) { return static_cast<double>(value) * static_cast<double>(value); }

    template <typename Number>
    double scaled(Number value) const {
        return static_cast<double>(value) / (_scale != 0 ? _scale : 1);
    }

    size_t bucketOf(T sample) const {
        const T bucket = (std::clamp(sample, _histmin, _histmax) - _histmin) / _histbucket;
        return static_cast<size_t>(std::min<T>(bucket, _histnbuckets - 1));
    }

    void dumpHistogram(std::ostream& os) const {
        os << "<histogram name='" << _name << "' units='" << _units << "'>" << std::endl
           << "  <nsamples>" << nbSamples() << "</nsamples>" << std::endl
           << "  <min>" << scaled(min()) << "</min>" << std::endl
           << "  <max>" << scaled(max()) << "</max>" << std::endl
           << "  <mean>" << scaled(avg()) << "</mean>" << std::endl
           << "  <sd>" << scaled(sd()) << "</sd>" << std::endl
           << "  <samples>" << std::endl;
        const auto firstMidpoint =
            static_cast<T>(static_cast<double>(_histmin) + static_cast<double>(_histbucket) / 2);
        for (int i = 0; i < _histnbuckets; ++i) {
            os << "    <sample midpoint='" << firstMidpoint + i * _histbucket << "' count='" << _histogram[i]
               << "' />" << std::endl;
        }
        os << "  </samples>" << std::endl << "</histogram>" << std::endl << std::endl;
    }

    bool _printOnDestruction;
    double _scale;
    std::string _name;
    std::string _units;
    int _nskip;
    Figure<long> _n;
    Figure<T> _min;
    Figure<T> _max;
    Figure<T> _sum;
    Figure<double> _sum2;  // the square of 3.1 s in nanoseconds is already too much for 64 bits
    bool _doHistogram;
    int _histnbuckets = 0;
    T _histmin = 0;
    T _histmax = 0;
    T _histbucket = 0;
    std::array<Figure<long>, HISTO_MAXBUCKETS> _histogram;
};

using TimerStatsAcc = StatsAcc<long>;

}  // namespace Quarrix
