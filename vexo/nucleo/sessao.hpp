#pragma once
// The report session: which account opened the report panel. Everything the
// panel sends checks it first, so nothing leaves for an account other than
// the one that opened it. Once invalid it stays invalid, also when the old
// account comes back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"

namespace zerezi {

// Compared as a whole: any of the four changing is another account.
struct IdentidadeDoRelato {
  std::optional<std::string> conta;    // the signed-in account's id
  std::string contaLocal;              // the `conta_local` setting, empty when unset
  std::optional<std::string> provedor; // the account-service profile's id
  std::int64_t geracao = 0;            // the store's local-account generation

  friend bool operator==(const IdentidadeDoRelato&, const IdentidadeDoRelato&) = default;
};

class VexoSessao : public base::Ouvivel {
public:
  using Leitor = std::function<IdentidadeDoRelato()>;

  // Captures the identity now and follows `fonte` (the application state)
  // until dispose(); `fonte` must outlive the session or its dispose().
  VexoSessao(base::Ouvivel& fonte, Leitor leitor);
  ~VexoSessao() override;
  VexoSessao(const VexoSessao&) = delete;
  VexoSessao& operator=(const VexoSessao&) = delete;

  bool valida() const { return valida_; }
  const IdentidadeDoRelato& inicial() const { return inicial_; }
  IdentidadeDoRelato atual() const { return leitor_(); }

  // Reads the identity again; the first difference ends the session and tells its listeners.
  void _conferir();
  void dispose();

private:
  base::Ouvivel* fonte_;
  base::Ouvivel::Id ouvinte_ = 0;
  Leitor leitor_;
  IdentidadeDoRelato inicial_;
  bool valida_ = true;
};

} // namespace zerezi
