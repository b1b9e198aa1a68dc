#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/LockFree/CacheLine.h"
#include "qxapi/Backend/LockFree/TagPtr.h"

namespace Quarrix {

/// Passes the report of an AtomicFreeList that has outgrown its threshold to `callback`.
[[gnu::cold]] void reportFreeListSize(const std::type_info& type, size_t nbLive, size_t threshold,
                                      void (*callback)(const char*));

/// A lock-free pool of raw blocks, each with the size and alignment of a T.
///
/// Any number of threads may use it at once. Once it has grown to its working size, allocate() and
/// deallocate() cost one compare-and-swap and one locked add each. Blocks come from operator new; `Alloc` is
/// not used.
template <typename T, typename Alloc = std::allocator<T>>
class AtomicFreeList {
public:
    /// Receives the text of a report, on the thread that allocates. It must not throw.
    using ErrorCb = void (*)(const char*);

    /// Starts with `preallocateNodes` free blocks; see setMaxSize() for `maxsize`.
    constexpr AtomicFreeList(size_t preallocateNodes, size_t maxsize)
        : _maxsize(static_cast<uint32_t>(maxsize)) {
        if (preallocateNodes != 0) {
            preAllocate(preallocateNodes);
        }
    }

    /// Every block must have been given back by now.
    ~AtomicFreeList() {
        clear();
        while (const Node* node = _spareNodes.pop()) {
            delete node;
        }
    }

    AtomicFreeList(const AtomicFreeList&) = delete;
    AtomicFreeList& operator=(const AtomicFreeList&) = delete;

    /// The block that was given back last, or else a new one. No T lives in it yet.
    /// @throws std::bad_alloc
    T* allocate() {
        const Node* node = _pool.data.pop();
        if (QX_UNLIKELY(node == nullptr)) {
            return basic_allocate();
        }
        _size.data.fetch_sub(1, std::memory_order_relaxed);
        return node->block->object();
    }

    /// Takes back a block from allocate(), whose T has been destroyed. At the cap it goes to the heap.
    void deallocate(T* object) noexcept {
        Block* block = Block::around(object);
        const size_t cap = maxsize();
        if (QX_UNLIKELY(cap != 0 && size() >= cap)) {
            basic_deallocate(block);
            return;
        }
        // Counted first, or the thread that pops it could take the count below zero.
        _size.data.fetch_add(1, std::memory_order_relaxed);
        _pool.data.push(block->node);
    }

    /// Adds `n` new free blocks, as far as the cap allows.
    void preAllocate(size_t n) {
        for (; n > 0; --n) {
            deallocate(basic_allocate());
        }
    }

    /// Returns the free blocks to the heap. Those in use stay valid.
    void clear() noexcept {
        for (const Node* node = _pool.data.popAll(); node != nullptr;) {
            Block* block = node->block;
            node = node->next.load(std::memory_order_relaxed);
            _size.data.fetch_sub(1, std::memory_order_relaxed);
            basic_deallocate(block);
        }
    }

    /// Caps the number of free blocks at the low 32 bits of `maxsize`; 0 is no cap.
    /// Threads that give blocks back at the same moment may exceed it by one each.
    void setMaxSize(size_t maxsize) {
        _maxsize.store(static_cast<uint32_t>(maxsize), std::memory_order_relaxed);
    }

    /// Asks for reports while live() grows beyond `threshold`; 0 asks for none. Call it before threads share
    /// the pool.
    void setErrorThreshold(size_t threshold, ErrorCb callback) {
        _errorThreshold = threshold;
        _errorCallback = callback;
    }

    /// The number of free blocks.
    size_t size() const { return _size.data.load(std::memory_order_relaxed); }
    size_t maxsize() const { return _maxsize.load(std::memory_order_relaxed); }

    /// The blocks ever taken from the heap and ever returned to it, modulo 2^32.
    size_t totalloc() const { return _totalloc; }
    size_t totdealloc() const { return _totdealloc; }

    /// The blocks that exist, free or in use.
    size_t live() const {
        const uint32_t returned = _totdealloc;  // read first, so that it cannot be ahead
        return _totalloc - returned;
    }

    /// Reports if live() is above the threshold and a multiple of a tenth of it. The text keeps its
    /// established wording, "thresdhold" included, for those who look for it in their logs.
    void checkSize() const {
        const size_t nbLive = live();
        const size_t step = _errorThreshold / 10;
        if (_errorThreshold != 0 && nbLive > _errorThreshold && (step == 0 || nbLive % step == 0)) {
            QX_ASSERT(_errorCallback != nullptr);
            reportFreeListSize(typeid(this), nbLive, _errorThreshold, _errorCallback);
        }
    }

private:
    struct Block;

    /// Stands for one block on the stack. A pop reads `next` before it knows that the node is its own, and by
    /// then another thread may have freed the block. So the link is kept outside the block, and a node whose
    /// block has gone waits for the next new one: no node is freed before the pool is.
    struct Node {
        std::atomic<Node*> next{nullptr};
        Block* block = nullptr;
    };

    struct Block {
        T* object() { return reinterpret_cast<T*>(storage); }
        static Block* around(T* object) {
            return reinterpret_cast<Block*>(reinterpret_cast<std::byte*>(object) - offsetof(Block, storage));
        }

        Node* node;
        alignas(T) alignas(std::max_align_t) std::byte storage[sizeof(T)];
    };

    class Stack {
    public:
        void push(Node* node) {
            TagPtr<Node> head;
            do {
                head = _head.load();
                node->next.store(head.ptr, std::memory_order_relaxed);
            } while (!_head.cas(head, node));
        }

        Node* pop() {
            TagPtr<Node> head;
            do {
                head = _head.load();
            } while (head && !_head.cas(head, head->next.load(std::memory_order_relaxed)));
            return head.ptr;
        }

        Node* popAll() {
            TagPtr<Node> head;
            do {
                head = _head.load();
            } while (!_head.cas(head, nullptr));
            return head.ptr;
        }

    private:
        TagPtr<Node> _head;
    };

    [[gnu::noinline]] T* basic_allocate() {
        std::unique_ptr<Block> block(new Block);
        Node* spare = _spareNodes.pop();
        block->node = spare != nullptr ? spare : new Node;
        block->node->block = block.get();
        ++_totalloc;
        checkSize();
        return block.release()->object();
    }

    [[gnu::noinline]] void basic_deallocate(Block* block) noexcept {
        ++_totdealloc;
        _spareNodes.push(block->node);
        delete block;
    }

    size_t _errorThreshold = 0;
    ErrorCb _errorCallback = nullptr;
    std::atomic<uint32_t> _totalloc{0};
    std::atomic<uint32_t> _totdealloc{0};
    std::atomic<uint32_t> _maxsize;
    Stack _spareNodes;
    CacheLine<Stack> _pool;
    CacheLine<std::atomic<uint32_t>> _size;
};

}  // namespace Quarrix
