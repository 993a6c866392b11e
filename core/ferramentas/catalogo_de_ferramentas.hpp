#pragma once
// The application's own tools: what a turn may offer its model and who runs
// each call.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

// Where one call runs: its conversation, project and answer, and the turn's
// edit context (the closing signal and the check to run after each wait).
struct ChamadaDeFerramenta {
  std::string conversaId;
  std::optional<Projeto> projeto;
  std::string nomeDoProjeto;
  std::string mensagemId;
  std::optional<base::Cancelamento> cancelamento;
  std::function<void()> conferir;
};

using AtenderFerramenta = std::function<base::Tarefa<RespostaFerramenta>(PedidoFerramenta, ChamadaDeFerramenta)>;

struct FerramentaDoCatalogo {
  FerramentaSpec spec;
  bool noChat = true;
  bool noCodigo = true;
  // It writes or acts: a confirmed result is not repeated.
  bool temEfeito = false;
  AtenderFerramenta atender;
};

class CatalogoDeFerramentas {
public:
  static CatalogoDeFerramentas& instance();

  // A tool of the same name is replaced in place.
  void registrar(FerramentaDoCatalogo ferramenta);
  void remover(const std::string& nome);
  const FerramentaDoCatalogo* porNome(const std::string& nome) const;
  const std::vector<FerramentaDoCatalogo>& todas() const { return ferramentas_; }

private:
  std::vector<FerramentaDoCatalogo> ferramentas_;
};

// The catalogue's tools for a conversation's mode, in catalogue order.
std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo);
// False for tools this desktop cannot run.
bool ferramentaDisponivelNestaPlataforma(const std::string& nome);

namespace ferramentas {
// True when the tool writes or acts.
bool ferramentaTemEfeito(const std::string& nome);
} // namespace ferramentas

} // namespace zerezi
