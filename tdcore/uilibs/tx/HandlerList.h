// A list of registered handlers that may change while it is being called:
// each call works through its own copy, and a handler removed meanwhile is
// taken out of every copy in progress, so it is not called any more. Calls
// may nest (a handler may run a loop that dispatches further events).
#pragma once

#include <algorithm>
#include <vector>

namespace tx {

template <typename T>
class HandlerList {
public:
  HandlerList() = default;
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  void add(T* h) { registered_.push_back(h); }

  // Removes every occurrence, from the list and from the calls in progress.
  void remove(T* h) {
    std::erase(registered_, h);
    for (std::vector<T*>* copy : active_)
      std::erase(*copy, h);
  }

  void clear() {
    registered_.clear();
    for (std::vector<T*>* copy : active_)
      copy->clear();
  }

  bool contains(T* h) const { return std::find(registered_.begin(), registered_.end(), h) != registered_.end(); }
  bool empty() const { return registered_.empty(); }
  const std::vector<T*>& registered() const { return registered_; }

  // Calls fn(h) for each handler, oldest registration first or newest first,
  // until fn returns true; returns whether one did.
  template <typename Fn>
  bool call(bool newestFirst, Fn fn) {
    std::vector<T*> copy = registered_;
    if (!newestFirst)
      std::reverse(copy.begin(), copy.end());
    Active active(this, &copy);
    while (!copy.empty()) {
      T* h = copy.back();
      copy.pop_back();
      if (fn(h))
        return true;
    }
    return false;
  }

private:
  struct Active {
    Active(HandlerList* list, std::vector<T*>* copy) : list(list), copy(copy) { list->active_.push_back(copy); }
    ~Active() { std::erase(list->active_, copy); }
    HandlerList* list;
    std::vector<T*>* copy;
  };

  std::vector<T*> registered_;
  std::vector<std::vector<T*>*> active_;
};

}  // namespace tx
