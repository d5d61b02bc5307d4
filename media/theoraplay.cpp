// The decoder's life (start, thread, stop) and its two guarded queues.
#include <cstdlib>

#include "media/theoraplay_internal.h"

namespace {

// Starts and stops the decoding thread and hands its output to the caller through two linked
// queues, one for video frames and one for sound packets. The thread appends through the push
// functions and sleeps there while its queue is full; the caller takes items from the head, and
// each take wakes the thread to look for room again. Counts, links and queued milliseconds change
// together under the decoder's lock. An item belongs to the queue until it is taken, then to the
// caller, who releases it with the matching free function.
void decoding_thread(THEORAPLAY_Decoder *d) {
    theoraplay_decode(d);
    // Cleared last, when everything decoded is already queued, so a caller that sees this false
    // and then finds both queues empty has had it all.
    d->decoding = false;
}

template <class Item> void free_list(Item *item, void (*release)(const Item *)) {
    while (item) {
        // The link is read first because release deletes the item that holds it.
        Item *next = item->next;
        release(item);
        item = next;
    }
}

// Appends to a singly linked queue.
template <class Item> void append(Item *&head, Item *&tail, Item *item) {
    item->next = nullptr;
    if (tail) tail->next = item;
    else head = item;
    tail = item;
}

template <class Item> Item *take(Item *&head, Item *&tail) {
    Item *item = head;
    if (!item) return nullptr;
    head = item->next;
    // Taking the last item must also clear the tail, or the next append would link onto an item
    // the caller now owns and leave head null.
    if (!head) tail = nullptr;
    item->next = nullptr;
    return item;
}

} // namespace

// Takes over io from the call on: each failing path closes it, so the caller must not close it
// again.
THEORAPLAY_Decoder *THEORAPLAY_startDecode(THEORAPLAY_Io *io, int max_frames, THEORAPLAY_VideoFormat format) {
    if (!io) return nullptr;
    if (format != THEORAPLAY_VIDFMT_IYUV) {
        io->close(io);
        return nullptr;
    }
    auto *d = new (std::nothrow) THEORAPLAY_Decoder;
    if (!d) {
        io->close(io);
        return nullptr;
    }
    // These fields are set before the thread starts, since it reads them without the lock.
    d->io = io;
    d->max_frames = max_frames < 1 ? 1 : max_frames;
    try {
        d->thread = std::thread(decoding_thread, d);
    } catch (...) {
        io->close(io);
        delete d;
        return nullptr;
    }
    return d;
}

void THEORAPLAY_stopDecode(THEORAPLAY_Decoder *d) {
    if (!d) return;
    {
        // Setting halt under the lock keeps a push from testing it, finding it false and going to
        // sleep just after the wake-up below has passed.
        std::lock_guard<std::mutex> hold(d->lock);
        d->halt = true;
        d->halting = true;
    }
    d->space.notify_all();
    // The thread may still append or read until it has ended, so the queues and io are released
    // only after the join. Items already taken by the caller are not touched.
    d->thread.join();
    free_list(d->video_head, THEORAPLAY_freeVideo);
    free_list(d->audio_head, THEORAPLAY_freeAudio);
    d->io->close(d->io);
    delete d;
}

int THEORAPLAY_isInitialized(THEORAPLAY_Decoder *d) { return d && d->initialized; }
int THEORAPLAY_isDecoding(THEORAPLAY_Decoder *d) { return d && d->decoding; }
int THEORAPLAY_decodingError(THEORAPLAY_Decoder *d) { return d && d->error; }
int THEORAPLAY_hasVideoStream(THEORAPLAY_Decoder *d) { return d && d->has_video; }
int THEORAPLAY_hasAudioStream(THEORAPLAY_Decoder *d) { return d && d->has_audio; }

int THEORAPLAY_availableVideo(THEORAPLAY_Decoder *d) {
    if (!d) return 0;
    std::lock_guard<std::mutex> hold(d->lock);
    return d->video_count;
}

int THEORAPLAY_availableAudio(THEORAPLAY_Decoder *d) {
    if (!d) return 0;
    std::lock_guard<std::mutex> hold(d->lock);
    return d->audio_count;
}

const THEORAPLAY_VideoFrame *THEORAPLAY_getVideo(THEORAPLAY_Decoder *d) {
    if (!d) return nullptr;
    THEORAPLAY_VideoFrame *frame;
    {
        std::lock_guard<std::mutex> hold(d->lock);
        frame = take(d->video_head, d->video_tail);
        if (frame) d->video_count--;
    }
    if (frame) d->space.notify_all();
    return frame;
}

const THEORAPLAY_AudioPacket *THEORAPLAY_getAudio(THEORAPLAY_Decoder *d) {
    if (!d) return nullptr;
    THEORAPLAY_AudioPacket *packet;
    {
        std::lock_guard<std::mutex> hold(d->lock);
        packet = take(d->audio_head, d->audio_tail);
        if (packet) {
            d->audio_count--;
            // Must be the same rounded-down sum that the push added, so that an emptied queue
            // returns to exactly 0: 1024 frames at 48000 Hz add 21 ms and take off 21 ms.
            d->audio_queued_ms -= (uint64_t)packet->frames * 1000 / (uint64_t)packet->freq;
        }
    }
    if (packet) d->space.notify_all();
    return packet;
}

void THEORAPLAY_freeVideo(const THEORAPLAY_VideoFrame *frame) {
    if (!frame) return;
    free(frame->pixels);
    delete frame;
}

void THEORAPLAY_freeAudio(const THEORAPLAY_AudioPacket *packet) {
    if (!packet) return;
    free(packet->samples);
    delete packet;
}

bool theoraplay_push_video(THEORAPLAY_Decoder *d, THEORAPLAY_VideoFrame *frame) {
    std::unique_lock<std::mutex> hold(d->lock);
    // Halt is part of the condition so that a full queue cannot hold up a stop. The wait lets go
    // of the lock, which lets the caller take frames meanwhile.
    d->space.wait(hold, [d] { return d->halt || d->video_count < d->max_frames; });
    if (d->halt) {
        hold.unlock();
        THEORAPLAY_freeVideo(frame);
        return false;
    }
    append(d->video_head, d->video_tail, frame);
    d->video_count++;
    return true;
}

bool theoraplay_push_audio(THEORAPLAY_Decoder *d, THEORAPLAY_AudioPacket *packet) {
    std::unique_lock<std::mutex> hold(d->lock);
    // The limit is tested before the packet's own length is added, so the total can pass it by one
    // packet: at 4990 ms a 21 ms packet still goes in, giving 5011, and the next one waits until
    // the total is below 5000.
    d->space.wait(hold, [d] { return d->halt || d->audio_queued_ms < THEORAPLAY_AUDIO_AHEAD_MS; });
    if (d->halt) {
        hold.unlock();
        THEORAPLAY_freeAudio(packet);
        return false;
    }
    append(d->audio_head, d->audio_tail, packet);
    d->audio_count++;
    d->audio_queued_ms += (uint64_t)packet->frames * 1000 / (uint64_t)packet->freq;
    return true;
}
