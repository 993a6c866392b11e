#pragma once
// In which context a conversation works and at which stage its task is:
// what the work strip of the chat page and of the compact panel shows.
#include <optional>
#include <string>
#include <vector>

#include "data/registros/modo_da_conversa.hpp"

namespace zerezi {

class AppState;
class Conversation;
class ExecucaoDaTarefa;
class Message;

enum class ContextoVisual { zuSuporte, chatAgent, vibeCoding };

// Whether a check of the task passed after its last change, as its proof
// records it; a finished task claims to be verified only then.
enum class Verificacao { nenhuma, aprovada };
Verificacao verificacaoDe(const ExecucaoDaTarefa* execucao);

// Translated; "Pronto" for an unknown stage when not responding.
std::string rotuloDaEtapa(const std::optional<std::string>& etapa, bool respondendo = false,
                          Verificacao verificacao = Verificacao::nenhuma);
bool etapaEmCurso(const std::optional<std::string>& etapa, bool respondendo = false);
// The task execution the strip follows: the streamed message's while
// streaming, else the last answer's once its stage is no longer in progress.
std::optional<ExecucaoDaTarefa> execucaoDaFaixa(bool streaming, const std::optional<std::string>& mensagemId,
                                                const std::vector<Message>& mensagens);
// A code conversation without a project waits for its place until its
// first message.
bool aguardandoLugarDoCodigo(ModoDaConversa modo, const std::string& projeto, bool semMensagens);

// "MCP · <name>", "MCP · <n> ativos" or empty, for the active external servers.
std::string rotuloMcpDaConversa(const AppState& estado, const Conversation* conversa);

// Which tap the strip's place chip answers.
enum class ToqueDoLugar { nenhum, escolherProjeto, abrirContextoExistente };

// What the work strip receives.
struct DadosDaFaixa {
  ContextoVisual contexto = ContextoVisual::chatAgent;
  std::string etapa;
  std::optional<std::string> projeto;
  std::optional<std::string> lugar;
  std::optional<std::string> mcp;
  bool mcpCravado = false;
  bool emCurso = false;
  bool compacto = false;
  ToqueDoLugar toqueDoLugar = ToqueDoLugar::nenhum;
  bool toqueEscolherProjeto = false;
};

// The chat page's strip for the open conversation; none when it draws
// nothing (a blank chat still choosing its mode, a companion chat not yet
// started).
std::optional<DadosDaFaixa> dadosDosChips(AppState& estado);
// The compact strip of one conversation of the mosaic; none while it has
// not loaded.
DadosDaFaixa dadosDaFaixaDoPainel(AppState& estado, const Conversation* conversa,
                                  const std::vector<Message>& naTela);

} // namespace zerezi
