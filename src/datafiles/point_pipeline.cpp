// The point pipeline: cutting, scanning and checking in worker threads, the
// chunks handed over in file order (see the header for why none is lost or
// reordered).
#include "datafiles/point_pipeline.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>


PassedPointSink pipeline_detail::passed_point_sink = nullptr;

void set_passed_point_sink(PassedPointSink sink) { pipeline_detail::passed_point_sink = sink; }

size_t chunk_cut(const char* data, size_t size, size_t limit, bool at_end) {
    const size_t window = std::min(size, limit);
    if (at_end && size <= limit) return size;
    // Piece boundaries: after each line end, and every 199 bytes of a line
    // from there (the window begins at a boundary, so from 0 before any line end).
    const void* last_end = window > 0 ? ::memrchr(data, '\n', window) : nullptr;
    const size_t line_start =
        last_end != nullptr ? static_cast<size_t>(static_cast<const char*>(last_end) - data) + 1 : 0;
    const size_t cut = line_start + (window - line_start) / kLinePieceMax * kLinePieceMax;
    if (cut > 0) return cut;
    // No boundary within the limit: the first piece, once it is all there.
    if (size == 0) return 0;
    const size_t first = piece_length(data, size);
    if (first < kLinePieceMax && data[first - 1] != '\n' && !at_end) return 0;
    return first;
}

void scan_and_check_chunk(PointChunk& chunk) {
    chunk.pieces.clear();
    chunk.complete_pieces = 0;
    chunk.checks.clear();
    chunk.writes.clear();
    chunk.last_passed = SIZE_MAX;
    if (chunk.write_plan != nullptr) {
        const PointWritePlan& write_plan = *chunk.write_plan;
        scan_pieces(chunk, PointPipeline::kChunkPieces, [&chunk, &write_plan](PiecePoint& piece, PointCheck&) {
            piece.writes_begin = static_cast<uint32_t>(chunk.writes.size());
            if (piece.passed) {
                append_point_writes(*chunk.plan, write_plan, piece.pixels, chunk.writes);
                chunk.last_passed = chunk.pieces.size();
            }
            chunk.complete_pieces += piece.fields == 7 ? 1 : 0;
            chunk.pieces.push_back(piece);
        });
        return;
    }
    scan_pieces(chunk, PointPipeline::kChunkPieces, [&chunk](PiecePoint& piece, PointCheck& check) {
        chunk.complete_pieces += piece.fields == 7 ? 1 : 0;
        chunk.pieces.push_back(piece);
        if (chunk.observed) chunk.checks.push_back(check);
    });
}

void complete_piece_point(PiecePoint& piece, const IntersectionPoint& carried, PointCheck* check,
                          const PointPixelPlan& plan) {
    float* const into[7] = {&piece.point.x,  &piece.point.y,  &piece.point.z, &piece.point.uF,
                            &piece.point.vF, &piece.point.uG, &piece.point.vG};
    const float from[7] = {carried.x, carried.y, carried.z, carried.uF, carried.vF, carried.uG, carried.vG};
    for (int i = piece.known; i < 7; ++i) *into[i] = from[i];
    piece.known = 7;
    SurfaceFMemo memo;
    check_piece_point(piece, check, plan, memo);
}

PointPipeline::PointPipeline(PointSource& source, const PointPixelPlan& plan, int threads, size_t chunk_bytes,
                             bool observed, const PointWritePlan* write_plan)
    : source_(source),
      plan_(plan),
      write_plan_(write_plan != nullptr ? *write_plan : PointWritePlan{}),
      prepare_writes_(write_plan != nullptr && !observed),
      threads_(std::max(threads, 1)),
      observed_(observed),
      limit_(std::max<size_t>(chunk_bytes, 1)),
      capacity_(std::max(limit_, kLinePieceMax)),
      carry_(capacity_) {
    // NOTE: two chunks a worker keep every worker busy while the drawing thread
    // applies; the pool bounds the memory whatever the input's size or speed.
    const size_t chunks = threads_ == 1 ? 1 : static_cast<size_t>(2 * threads_ + 2);
    for (size_t i = 0; i < chunks; ++i) {
        auto chunk = std::make_unique<PointChunk>();
        chunk->bytes.resize(capacity_ + 1);
        free_.push_back(chunk.get());
        pool_.push_back(std::move(chunk));
    }
    ready_.assign(chunks, nullptr);
    if (threads_ == 1) return;
    // NOTE: the workers block every signal (they start with the mask in force
    // when they are made), so a caught signal's handler runs on the drawing
    // thread, the one that looks at what it noted, and interrupts its waits.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // NOTE: no thread could be made (a process limit, a platform without
        // threads): the workers made so far do the work; with none, the
        // drawing thread does it all, as with one thread.
        if (workers_.empty()) threads_ = 1;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

PointPipeline::~PointPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    source_.stop();
    free_changed_.notify_all();
    ready_changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void PointPipeline::finish() { source_.finish(); }

void PointPipeline::note_end(bool final) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (final) end_sequence_ = next_sequence_;
        else if (first_end_sequence_ == UINT64_MAX) first_end_sequence_ = next_sequence_;
    }
    ready_changed_.notify_all();
}

bool PointPipeline::fill(PointChunk& chunk, bool may_wait, void (*idle)()) {
    char* const bytes = chunk.bytes.data();
    std::memcpy(bytes, carry_.data(), carry_size_);
    chunk.size = carry_size_;
    auto keep_for_later = [&] {
        carry_size_ = chunk.size;
        std::memcpy(carry_.data(), bytes, carry_size_);
    };
    for (;;) {
        const size_t cut = chunk_cut(bytes, chunk.size, limit_, at_end_);
        if (cut > 0) {
            carry_size_ = chunk.size - cut;
            std::memcpy(carry_.data(), bytes + cut, carry_size_);
            chunk.size = cut;
            chunk.scanned = 0;
            chunk.line_ends = 0;
            chunk.header = false;
            chunk.observed = observed_;
            chunk.starts_file = next_starts_file_;
            next_starts_file_ = false;
            chunk.sequence = next_sequence_++;
            chunk.plan = &plan_;
            chunk.write_plan = prepare_writes_ ? &write_plan_ : nullptr;
            return true;
        }
        if (at_end_) {
            carry_size_ = 0;
            note_end(true);
            return false;
        }
        const SourceRead got = source_.read(bytes + chunk.size, capacity_ - chunk.size, may_wait, idle);
        switch (got.status) {
        case SourceStatus::bytes:
            chunk.size += got.count;
            break;
        case SourceStatus::end:
        case SourceStatus::error:
            // NOTE: after a read error the bytes read before it are still used;
            // the stage reports the error at the end.
            at_end_ = true;
            break;
        case SourceStatus::restarted:
            // What was held back belonged to the file's old content.
            chunk.size = 0;
            next_starts_file_ = true;
            break;
        case SourceStatus::caught_up:
            note_end(false);
            if (!may_wait || threads_ == 1) {
                keep_for_later();
                return false;
            }
            source_.pause(PointSource::kFollowPollMs);
            break;
        case SourceStatus::waiting:
            keep_for_later();
            return false;
        case SourceStatus::stopped:
            keep_for_later();
            return false;
        }
    }
}

PointChunk* PointPipeline::take_free() {
    std::unique_lock<std::mutex> lock(mutex_);
    free_changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
    if (stopping_) return nullptr;
    PointChunk* chunk = free_.back();
    free_.pop_back();
    return chunk;
}

void PointPipeline::work() {
    for (;;) {
        PointChunk* chunk = take_free();
        if (chunk == nullptr) return;
        bool filled = false;
        {
            std::lock_guard<std::mutex> reading(read_mutex_);
            filled = fill(*chunk, true, nullptr);
        }
        if (!filled) {
            release(chunk);
            return;
        }
        scan_and_check_chunk(*chunk);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_[chunk->sequence % ready_.size()] = chunk;
        }
        ready_changed_.notify_all();
    }
}

bool PointPipeline::work_on_own(PointChunk& chunk) {
    {
        std::unique_lock<std::mutex> reading(read_mutex_, std::try_to_lock);
        if (!reading.owns_lock() || !fill(chunk, false, nullptr)) return false;
    }
    scan_and_check_chunk(chunk);
    std::lock_guard<std::mutex> lock(mutex_);
    ready_[chunk.sequence % ready_.size()] = &chunk;
    return true;
}

void PointPipeline::release(PointChunk* chunk) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(chunk);
    }
    free_changed_.notify_one();
}

bool PointPipeline::caught_up_locked() const { return handed_ >= first_end_sequence_; }

bool PointPipeline::ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return handed_ >= end_sequence_;
}

PointChunk* PointPipeline::next_chunk(Wait wait, void (*idle)()) {
    if (threads_ == 1) {
        // One thread: the drawing thread reads and cuts here.
        // NOTE: only a followed file waits at its end, and only until_end.
        PointChunk* chunk = take_free();
        if (chunk == nullptr) return nullptr;
        for (;;) {
            const bool may_wait = wait == Wait::until_caught_up || wait == Wait::until_end;
            if (fill(*chunk, may_wait, idle)) {
                // NOTE: not scanned here: the drawing thread scans it as it draws.
                chunk->pieces.clear();
                chunk->complete_pieces = 0;
                chunk->checks.clear();
                chunk->writes.clear();
                chunk->last_passed = SIZE_MAX;
                std::lock_guard<std::mutex> lock(mutex_);
                handed_ = chunk->sequence + 1;
                return chunk;
            }
            bool again = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                again = wait == Wait::until_end && !stopping_ && handed_ < end_sequence_ && !at_end_ &&
                        first_end_sequence_ != UINT64_MAX;
            }
            if (wait == Wait::briefly) {
                wait = Wait::none;
                again = true;
            }
            if (!again) break;
            source_.pause(PointSource::kIdleStepMs);
            if (idle != nullptr) idle();
        }
        release(chunk);
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        PointChunk*& slot = ready_[handed_ % ready_.size()];
        if (slot != nullptr && slot->sequence == handed_) {
            PointChunk* chunk = slot;
            slot = nullptr;
            ++handed_;
            return chunk;
        }
        if (handed_ >= end_sequence_ || stopping_ || wait == Wait::none) return nullptr;
        if (wait == Wait::until_caught_up && caught_up_locked()) return nullptr;
        // NOTE: rather than sleep until a worker hands the next chunk over (a
        // wake-up that takes long on a busy machine), the drawing thread
        // works on a chunk of its own meanwhile, when one is free and nobody
        // is reading.
        if (!free_.empty() && end_sequence_ == UINT64_MAX && first_end_sequence_ == UINT64_MAX) {
            PointChunk* own = free_.back();
            free_.pop_back();
            lock.unlock();
            if (work_on_own(*own)) {
                lock.lock();
                continue;
            }
            lock.lock();
            free_.push_back(own);
            free_changed_.notify_one();
        }
        ready_changed_.wait_for(lock, std::chrono::milliseconds(PointSource::kIdleStepMs));
        if (wait == Wait::briefly) wait = Wait::none;
        if (idle != nullptr) {
            lock.unlock();
            idle();
            lock.lock();
        }
    }
}
