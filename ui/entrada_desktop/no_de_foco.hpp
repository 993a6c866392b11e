#pragma once
// The key handling of one text field shared by the views around it (the
// paste wrapper, the suggestion menu): each keeps the handler the node had,
// puts its own in front and hands on what it does not take. A view leaving
// takes only its own link out of the chain, so tearing down in any order
// leaves the node as it was before them.
#include <cstdint>
#include <functional>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;

namespace zerezi {

class NoDeFoco {
public:
  // True when the key was used; false hands it on.
  using Tratador = std::function<bool(const GdkEventKey*)>;
  using Id = std::uint64_t;

  // The node of `campo`, created on first use and living with it. The
  // node sees the field's keys before the handlers connected after it.
  static NoDeFoco& de(GtkWidget* campo);
  // The node of `campo` when one was made; none otherwise.
  static NoDeFoco* existente(GtkWidget* campo);

  NoDeFoco() = default;
  NoDeFoco(const NoDeFoco&) = delete;
  NoDeFoco& operator=(const NoDeFoco&) = delete;

  // Puts `tratador` in front of the current handler.
  Id instalar(Tratador tratador);
  // Takes that handler out; the one behind it moves up. Unknown ids are ignored.
  void retirar(Id id);
  // The handler seen first, 0 without any.
  Id atual() const { return elos_.empty() ? 0 : elos_.back().id; }
  // Front to back, the ids of the chain.
  std::vector<Id> ordem() const;
  // Runs the chain from the front until a handler takes the key.
  bool tratar(const GdkEventKey* evento);

private:
  struct Elo {
    Id id;
    Tratador tratador;
  };
  std::vector<Elo> elos_; // back = front of the chain
  Id proximo_ = 1;
};

} // namespace zerezi
