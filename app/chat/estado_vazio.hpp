#pragma once
// What the empty chat shows, decided without a screen: the greeting, the
// invitation, the action area, the mode fork's options and layout, and the
// suggestions of each assistant context.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/contexto_do_chat.hpp"
#include "data/registros/modo_da_conversa.hpp"

namespace zerezi::estado_vazio {

ContextoVisual contextoVisual(ModoDaConversa modo);

// One suggestion chip: texts are Portuguese sources, translated when shown.
struct Sugestao {
  const char* rotulo;
  const char* icone;
  const char* prompt;
};
// The four suggestions of a context, in order.
std::vector<Sugestao> sugestoes(ContextoVisual contexto);

enum class OpcaoDoModo { conversar, codar, zu, mcp };
struct EscolhaDoModo {
  OpcaoDoModo opcao;
  const char* chave; // the card's widget name
  const char* titulo;
  const char* descricao;
  const char* icone;
  std::uint32_t cor; // ARGB
};
// The fork's cards, in order: chat and code always, ZU when the account may
// use it (`zu`), MCP when external servers exist (`mcp`).
struct ModosAlemDoChat {
  bool zu = false;
  bool mcp = false;
};
std::vector<EscolhaDoModo> opcoesDaBifurcacao(ModosAlemDoChat modos);

inline constexpr int kLarguraDaGrade = 620;
inline constexpr int kAlturaDoCartaoNaGrade = 164;
inline constexpr int kEspacoDaGrade = 14;
inline constexpr int kEspacoDaLista = 12;
enum class DisposicaoDaBifurcacao { grade, lista };
// Two columns from 620 px; an unbounded width (none) counts the window's.
DisposicaoDaBifurcacao disposicaoDaBifurcacao(std::optional<int> larguraDisponivel, int larguraDaJanela);

// The first word of the account's name, empty without one.
std::string primeiroNome(const std::optional<std::string>& nome);

// Where the empty chat stands: a provider set, the mode still to choose, a
// code conversation still waiting for its folder.
struct SituacaoDoVazio {
  bool temProvedor = false;
  bool precisaEscolherModo = false;
  bool aguardandoLugar = false;
};

// Translated.
std::string convite(SituacaoDoVazio situacao, ContextoVisual contexto);

enum class AcaoDoVazio { adicionarChave, bifurcacao, escolherPasta, sugestoes };
AcaoDoVazio acaoDoVazio(SituacaoDoVazio situacao);

inline constexpr int kLarguraMaximaDoConteudo = 720;
inline constexpr int kLarguraMaximaDoCartaoDaPasta = 560;
struct Margens {
  int lados;
  int topoEBase;
};
Margens margens(bool janelaLarga);
// 18 px on a wide window, else 16.
int tamanhoDoConvite(bool janelaLarga);

} // namespace zerezi::estado_vazio
