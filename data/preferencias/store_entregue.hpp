#pragma once
// The store a process-wide service was handed when start-up wired it (or a
// test, for that test's lifetime). The store forgets every hand-over when it
// is destroyed, so a service left holding a freed store refuses to read it
// instead of reading freed memory; so does a service never handed one.
#include <stdexcept>

namespace zerezi {

class Store;

// A service was read before it was handed a store, or after its store died.
class ServicoSemStore : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

class StoreEntregue {
public:
  // `servico` names the service in the refusal.
  explicit StoreEntregue(const char* servico) : servico_(servico) {}
  ~StoreEntregue();
  StoreEntregue(const StoreEntregue&) = delete;
  StoreEntregue& operator=(const StoreEntregue&) = delete;

  void usar(Store& store);
  // Takes the store back; a later read throws until it is handed one again.
  void soltar();
  bool entregue() const { return store_ != nullptr; }
  // The store handed in; throws `ServicoSemStore` when there is none.
  Store& operator*() const;
  Store* operator->() const { return &**this; }
  // The store handed in, or null; for code that only asks whether it is this one.
  Store* atual() const { return store_; }

private:
  friend class Store;
  const char* servico_;
  Store* store_ = nullptr;
};

} // namespace zerezi
