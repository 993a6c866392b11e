// The room page's remaining actions: its details from the header, a change
// of the room's settings, who read and received a message, and the reason of
// a report.
#include "base/json_campos.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;
namespace campo = base::campo;

void EstadoDaSala::_abrirPerfil() {
  if (!montada()) return;
  if (_cabePainel()) {
    // A second tap closes the side panel.
    _painelAberto = !_painelAberto;
    mudar();
    return;
  }
  _mostrarDados();
}

base::Tarefa<void> EstadoDaSala::_configurar(json corpo) {
  const Guarda g = guarda();
  std::exception_ptr erro;
  try {
    // The changed room comes with the poll's next answer.
    auto pedido = EquipeApi::pedir("PATCH", caminhoCodificado({"sala", salaId}), std::move(corpo));
    co_await std::move(pedido);
    co_return;
  } catch (...) {
    erro = std::current_exception();
  }
  if (valida(g)) avisar(textoDoErroDaEquipe(erro));
}

std::vector<LeituraDaSala> EstadoDaSala::_linhasDeLeitura(const MensagemDaSala& mensagem) const {
  std::vector<LeituraDaSala> linhas;
  const std::int64_t ordem = mensagem.ordem();
  const std::string eu = pessoa().first;
  const json* membros = campo::membro(_sala, "membros");
  if (!membros || !membros->is_array()) return linhas;
  const json* pessoas = campo::membro(_sala, "pessoas");
  for (const auto& m : *membros) {
    const std::string id = campo::comoTexto(m);
    if (id == eu || id == "ia") continue;
    LeituraDaSala l{.id = id};
    const json* achada = nullptr;
    if (pessoas && pessoas->is_array())
      for (const auto& p : *pessoas)
        if (p.is_object() && campo::formaDeTexto(p, "id") == id) {
          achada = &p;
          break;
        }
    if (achada) {
      l.nome = campo::formaDeTexto(*achada, "nome");
      l.foto = campo::formaDeTexto(*achada, "foto");
    } else {
      for (const auto& membro : _membros)
        if (campo::formaDeTexto(membro, "user_id") == id) {
          l.nome = campo::formaDeTexto(membro, "nome");
          break;
        }
    }
    if (l.nome.empty()) l.nome = t("Alguém");
    if (auto it = _leituras.find(id); it != _leituras.end()) {
      const json& r = it->second;
      if (campo::inteiro(r, "vista").value_or(0) >= ordem) l.lidaEm = campo::inteiro(r, "vista_em").value_or(0);
      if (campo::inteiro(r, "entregue").value_or(0) >= ordem)
        l.entregueEm = campo::inteiro(r, "entregue_em").value_or(0);
    }
    linhas.push_back(std::move(l));
  }
  return linhas;
}

base::Tarefa<void> EstadoDaSala::_informacoes(MensagemDaSala mensagem) {
  if (!montada()) co_return;
  if (ganchos_.mostrarLidoPor) {
    auto painel = ganchos_.mostrarLidoPor(_linhasDeLeitura(mensagem), mensagem.texto());
    co_await std::move(painel);
  } else if (GtkWidget* w = ganchos_.contexto ? ganchos_.contexto() : nullptr) {
    auto painel = mostrarLidoPor(w, _linhasDeLeitura(mensagem), mensagem.texto());
    co_await std::move(painel);
  }
}

base::Tarefa<std::optional<std::string>> EstadoDaSala::_pedirMotivo() {
  // The reason reaches the service in the reporter's own language.
  std::vector<std::string> motivos = {t("Ofensiva ou abusiva"), t("Spam"), t("Conteúdo impróprio"),
                                      t("Outro motivo")};
  std::string titulo = t("Por que você está denunciando?");
  if (ganchos_.escolherMotivo) {
    auto escolha = ganchos_.escolherMotivo(std::move(titulo), std::move(motivos));
    co_return co_await std::move(escolha);
  }
  auto escolha = escolherMotivoDaDenuncia(std::move(titulo), std::move(motivos));
  co_return co_await std::move(escolha);
}

} // namespace zerezi
