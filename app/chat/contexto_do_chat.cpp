#include "app/chat/contexto_do_chat.hpp"

#include <algorithm>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

struct RotuloDaEtapa {
  const char* etapa;
  const char* rotulo;
};

constexpr RotuloDaEtapa kRotulos[] = {
    {"analisando", "Analisando a tarefa"},
    {"planejando", "Planejando a execução"},
    {"executando", "Executando a tarefa"},
    {"verificando", "Verificando o resultado"},
    {"revisando", "Revisando a conclusão"},
    {"recuperando", "Continuando com outro motor"},
    {"interrompida", "Execução pronta para retomar"},
    {"transferida", "Execução retomada no turno seguinte"},
    {"cancelada", "Retomada cancelada"},
    {"concluida", "Tarefa concluída e verificada"},
    {"desfeita", "Alterações desfeitas"},
    {"falhou", "A tarefa falhou"},
    {"aguardando_continuacao", "O modelo parou sem executar."},
    {"bloqueada", "Tarefa bloqueada"},
};

constexpr const char* kEmCurso[] = {"analisando", "planejando", "executando", "verificando", "revisando", "recuperando"};

bool emCursoPuro(const std::string& etapa) {
  return std::any_of(std::begin(kEmCurso), std::end(kEmCurso), [&](const char* e) { return etapa == e; });
}

std::optional<std::string> etapaDe(const std::optional<ExecucaoDaTarefa>& execucao) {
  if (!execucao) return std::nullopt;
  return cartoes::etapaEfetiva(*execucao);
}

// The place a code conversation runs in: a remote server's nickname, or
// this device.
std::string lugarDe(bool remoto, const Terminal* terminal) {
  if (terminal && terminal->servidor) {
    const std::string apelido = base::aparar(terminal->servidor->apelido);
    return apelido.empty() ? t("Remoto") : apelido;
  }
  if (remoto) return t("Remoto");
  return t("Neste aparelho");
}

} // namespace

Verificacao verificacaoDe(const ExecucaoDaTarefa* execucao) {
  if (!execucao || !execucao->comprovante || !execucao->comprovante->verificado()) return Verificacao::nenhuma;
  // Files written with no check at all are done, not verified, whatever the
  // kind of task the proof names.
  const ComprovanteDaTarefa& c = *execucao->comprovante;
  const bool semChecagem = c.verificacoes.empty() && !c.arquivosPersistidos.empty();
  return semChecagem ? Verificacao::nenhuma : Verificacao::aprovada;
}

std::string rotuloDaEtapa(const std::optional<std::string>& etapa, bool respondendo, Verificacao verificacao) {
  if ((!etapa || etapa->empty()) && respondendo) return t("Respondendo");
  if (etapa && *etapa == "concluida" && verificacao != Verificacao::aprovada) return t("Tarefa concluída");
  if (etapa) {
    for (const auto& r : kRotulos)
      if (*etapa == r.etapa) return t(r.rotulo);
  }
  return t("Pronto");
}

bool etapaEmCurso(const std::optional<std::string>& etapa, bool respondendo) {
  if (respondendo) return true;
  return etapa && emCursoPuro(*etapa);
}

std::optional<ExecucaoDaTarefa> execucaoDaFaixa(bool streaming, const std::optional<std::string>& mensagemId,
                                                const std::vector<Message>& mensagens) {
  if (!streaming) {
    // A stage still "in progress" after the turn ended is stale (a restart
    // mid-task): the strip says ready rather than repeat it.
    for (auto it = mensagens.rbegin(); it != mensagens.rend(); ++it) {
      if (it->role != "assistant") continue;
      if (it->execucao && !emCursoPuro(cartoes::etapaEfetiva(*it->execucao))) return it->execucao;
      return std::nullopt;
    }
    return std::nullopt;
  }
  if (!mensagemId || mensagemId->empty()) return std::nullopt;
  for (const auto& m : mensagens)
    if (m.id() == *mensagemId) return m.execucao;
  return std::nullopt;
}

bool aguardandoLugarDoCodigo(ModoDaConversa modo, const std::string& projeto, bool semMensagens) {
  if (!modo.codigo || modo.zu || !base::aparar(projeto).empty()) return false;
  return semMensagens;
}

std::string rotuloMcpDaConversa(const AppState& estado, const Conversation* conversa) {
  const auto ativos = motorDeTurnos(estado).mcpsAtivosDe(conversa);
  std::vector<std::string> nomes;
  for (const auto& s : motorDeTurnos(estado).servidoresMcpExternos())
    if (std::find(ativos.begin(), ativos.end(), s.slug()) != ativos.end()) nomes.push_back(s.nome);
  if (nomes.empty()) return {};
  if (nomes.size() == 1) return "MCP · " + nomes.front();
  return "MCP · " + std::to_string(nomes.size()) + " " + t("ativos");
}

std::optional<DadosDaFaixa> dadosDosChips(AppState& estado) {
  if (modosDaConversa(estado).precisaEscolherModo()) return std::nullopt;
  const Conversation* conversa = nucleo(estado).current ? &*nucleo(estado).current : nullptr;
  if (conversa && conversa->origem == "dazudir" && nucleo(estado).messages.empty()) return std::nullopt;

  auto& projetos = Projetos::instance();
  const bool naCerca = Permissoes::naCercaDaDazudir();
  const std::optional<Projeto> projeto = naCerca ? std::nullopt : projetos.atual;
  DadosDaFaixa d;
  if (modosDaConversa(estado).zu()) {
    d.contexto = ContextoVisual::zuSuporte;
  } else if (projetosDasConversas(estado).modoCodigoDe(conversa)) {
    d.contexto = ContextoVisual::vibeCoding;
  }
  std::optional<std::string> nome;
  if (projeto) {
    nome = projeto->nome;
  } else if (conversa && !conversa->projeto.empty()) {
    nome = conversa->projeto;
  }
  const bool streaming = motorDeTurnos(estado).streaming();
  const auto execucao = execucaoDaFaixa(streaming, motorDeTurnos(estado).streamingMessageId(), nucleo(estado).messages);
  const bool codigo = d.contexto == ContextoVisual::vibeCoding;
  const bool aguardando = codigo && !nome;
  const bool respondendo = streaming && !execucao;

  d.etapa = aguardando ? t("Aguardando projeto")
                       : rotuloDaEtapa(etapaDe(execucao), respondendo, verificacaoDe(execucao ? &*execucao : nullptr));
  if (codigo && !aguardando) {
    d.projeto = nome;
    const Terminal* terminal = conversa ? Terminais::instance().existente(conversa->id()) : nullptr;
    d.lugar = lugarDe(projeto && projeto->remoto(), terminal);
    d.toqueDoLugar = projetosDasConversas(estado).lugarTravado(conversa) ? ToqueDoLugar::abrirContextoExistente
                                                                         : ToqueDoLugar::escolherProjeto;
  }
  if (codigo && aguardando) d.toqueEscolherProjeto = true;
  const std::string mcp = rotuloMcpDaConversa(estado, conversa);
  if (!mcp.empty()) d.mcp = mcp;
  d.mcpCravado = motorDeTurnos(estado).mcpCravadoNaConversa(conversa);
  d.emCurso = !aguardando && etapaEmCurso(etapaDe(execucao), respondendo);
  return d;
}

DadosDaFaixa dadosDaFaixaDoPainel(AppState& estado, const Conversation* conversa, const std::vector<Message>& naTela) {
  DadosDaFaixa d;
  d.compacto = true;
  const std::string id = conversa ? conversa->id() : std::string();
  if (conversa && conversa->zu) {
    d.contexto = ContextoVisual::zuSuporte;
  } else if (conversa && projetosDasConversas(estado).modoCodigoDe(conversa)) {
    d.contexto = ContextoVisual::vibeCoding;
  }
  const bool gerando = !id.empty() && motorDeTurnos(estado).conversaGerando(id);
  const auto execucao =
      execucaoDaFaixa(gerando, id.empty() ? std::nullopt : motorDeTurnos(estado).mensagemEmStreamingDe(id), naTela);
  const std::string projeto = conversa ? base::aparar(conversa->projeto) : std::string();
  const bool aguardando = aguardandoLugarDoCodigo(
      {.zu = conversa && conversa->zu, .codigo = conversa && conversa->codigo}, projeto, naTela.empty());
  const bool respondendo = gerando && !execucao;
  const bool codigo = d.contexto == ContextoVisual::vibeCoding;
  d.etapa = aguardando ? t("Aguardando projeto")
                       : rotuloDaEtapa(etapaDe(execucao), respondendo, verificacaoDe(execucao ? &*execucao : nullptr));
  if (codigo && !aguardando) d.projeto = projeto.empty() ? t("Sem projeto") : projeto;
  if (codigo) d.lugar = lugarDe(false, id.empty() ? nullptr : Terminais::instance().existente(id));
  if (conversa) {
    const std::string mcp = rotuloMcpDaConversa(estado, conversa);
    if (!mcp.empty()) d.mcp = mcp;
    d.mcpCravado = motorDeTurnos(estado).mcpCravadoNaConversa(conversa);
  }
  d.emCurso = !aguardando && etapaEmCurso(etapaDe(execucao), respondendo);
  if (codigo && !aguardando && !projeto.empty()) d.toqueDoLugar = ToqueDoLugar::abrirContextoExistente;
  d.toqueEscolherProjeto = aguardando;
  return d;
}

} // namespace zerezi
