#include "ui/chat/painel/regras_do_painel_de_chat.hpp"

#include <algorithm>

#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/message_view.hpp"

namespace zerezi::painel_de_chat {

const Message& mensagemMaisAvancadaVisual(const Message& guardada, const Message& viva) {
  if (guardada.id() != viva.id()) return viva;
  if (guardada.status == "blocked" && viva.status == "streaming") return viva;
  const bool vivaFinal = mensagemTemEstadoVisualFinal(viva);
  if (mensagemTemEstadoVisualFinal(guardada) && !vivaFinal) return guardada;
  // A live answer that has not caught up with what was stored yet.
  if (!vivaFinal && viva.text().size() < guardada.text().size()) return guardada;
  return viva;
}

std::vector<const Message*> mensagensNaTela(const std::vector<Message>& carregadas, const Message* viva) {
  std::vector<const Message*> r;
  r.reserve(carregadas.size() + 1);
  for (const auto& m : carregadas)
    if (!m.naFila()) r.push_back(&m);
  if (viva) {
    bool achou = false;
    for (auto& m : r)
      if (m->id() == viva->id()) {
        m = &mensagemMaisAvancadaVisual(*m, *viva);
        achou = true;
      }
    if (!achou) r.push_back(viva);
  }
  std::stable_sort(r.begin(), r.end(), [](const Message* a, const Message* b) { return a->createdAt < b->createdAt; });
  return r;
}

BotoesDoPainel botoesDoPainel(ContextoDoPainel contexto) {
  const auto [contextoDeCodigo, aguardandoLugar] = contexto;
  BotoesDoPainel b;
  b.projeto = contextoDeCodigo && !aguardandoLugar;
  b.laterais = {"biblioteca", "resumo", "web"};
  if (contextoDeCodigo) b.laterais.push_back("term");
  b.laterais.push_back("tasks");
  return b;
}

bool lateralDisponivel(const std::string& chave) {
  return chave == "biblioteca" || chave == "resumo" || chave == "web" || chave == "term" || chave == "tasks";
}

std::vector<BotaoDoCabecalho> botoesDoCabecalho(ContextoDoPainel contexto, const std::optional<std::string>& lateral,
                                                const area_trabalho::EntradaDaAtividade& atividade) {
  struct Lateral {
    const char* chave;
    Painel painel;
    const char* icone;
    const char* dica;
  };
  static const Lateral kLaterais[] = {
      {"biblioteca", Painel::biblioteca, "folder-pictures-symbolic", "Biblioteca"},
      {"resumo", Painel::resumo, "view-list-symbolic", "Resumo"},
      {"web", Painel::navegador, "web-browser-symbolic", "Navegador"},
      {"term", Painel::terminal, "utilities-terminal-symbolic", "Terminal"},
      {"tasks", Painel::tarefas, "checkbox-checked-symbolic", "Tarefas"},
  };
  const auto botoes = botoesDoPainel(contexto);
  std::vector<BotaoDoCabecalho> r;
  if (botoes.projeto) {
    // The project button only follows the tools that edit its files.
    area_trabalho::EntradaDaAtividade soFerramentas;
    soFerramentas.ferramentasRodando = atividade.ferramentasRodando;
    r.push_back({.chave = "projeto-do-painel",
                 .acao = "projeto",
                 .icone = "folder-symbolic",
                 .dica = t("Projeto"),
                 .aberto = false,
                 .atividade = area_trabalho::calcularAtividadeDoPainel(Painel::projeto, soFerramentas)});
  }
  for (const auto& l : kLaterais) {
    if (!lateralDisponivel(l.chave) ||
        std::find(botoes.laterais.begin(), botoes.laterais.end(), l.chave) == botoes.laterais.end())
      continue;
    r.push_back({.chave = std::string("painel-") + l.chave,
                 .acao = l.chave,
                 .icone = l.icone,
                 .dica = t(l.dica),
                 .aberto = lateral == l.chave,
                 .atividade = area_trabalho::calcularAtividadeDoPainel(l.painel, atividade)});
  }
  return r;
}

std::optional<std::string> avisoDaJanelaFlutuante(ResultadoJanelaFlutuante r) {
  switch (r) {
  case ResultadoJanelaFlutuante::abriu: return std::nullopt;
  case ResultadoJanelaFlutuante::jaAberta: return t("Esta conversa já está aberta em outra janela.");
  case ResultadoJanelaFlutuante::limite: return t("Você pode manter até 2 conversas em janelas flutuantes.");
  case ResultadoJanelaFlutuante::indisponivel: return t("Janelas flutuantes estão disponíveis no Zerezi para Windows.");
  case ResultadoJanelaFlutuante::falhou: return t("Não consegui abrir esta conversa em outra janela.");
  }
  return std::nullopt;
}

} // namespace zerezi::painel_de_chat
