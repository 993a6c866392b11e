#pragma once
// The conversation sidebar's list model as pure functions: tabs, which rows
// are shown and in which order, the per-group limits, the archived section,
// relative times and the folder order after a drag.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "data/registros/lista_agrupada.hpp"
#include "equipe/caixa_da_equipe.hpp"

namespace zerezi {

struct Projeto;

namespace lateral {

// Tab types: conversations without folder, folders of this computer and
// chat folders, SSH projects.
inline constexpr int kAbaChats = 0;
inline constexpr int kAbaLocal = 1;
inline constexpr int kAbaRemoto = 2;
inline constexpr int kLimiteDoGrupo = 20;

struct Aba {
  std::string rotulo;
  int tipo = 0;
  std::int64_t total = 0;
  bool operator==(const Aba&) const = default;
};

struct InicioDosChats {
  bool operator==(const InicioDosChats&) const = default;
};
struct FimDasFixadas {
  bool operator==(const FimDasFixadas&) const = default;
};
struct MaisDaPasta {
  std::string chave;
  std::int64_t quantos = 0;
  bool operator==(const MaisDaPasta&) const = default;
};
struct CabecalhoDosArquivados {
  std::int64_t quantos = 0;
  bool operator==(const CabecalhoDosArquivados&) const = default;
};

// A team's shared AI room with no local conversation yet.
struct LinhaDeSalaCompartilhada {
  ConversaDaCaixa conversa;
  friend bool operator==(const LinhaDeSalaCompartilhada& a, const LinhaDeSalaCompartilhada& b) {
    return a.conversa.id() == b.conversa.id() && a.conversa.nome() == b.conversa.nome() &&
           a.conversa.atividade() == b.conversa.atividade();
  }
};

using ItemDaLateral = std::variant<CabecalhoDeGrupo, LinhaDeConversa, InicioDosChats, FimDasFixadas, MaisDaPasta,
                                   CabecalhoDosArquivados, LinhaDeSalaCompartilhada>;

// The rows with the shared rooms among the loose conversations (see
// mesclarCompartilhadas); `atividadeDe` in ms.
std::vector<ItemDaLateral> mesclarSalasNaLateral(std::vector<ItemDaLateral> linhas,
                                                 const std::vector<ConversaDaCaixa>& salas,
                                                 const std::function<std::int64_t(const Conversation&)>& atividadeDe);
// The rooms whose name holds the search text, both lower-cased.
std::vector<ConversaDaCaixa> salasDaBusca(std::vector<ConversaDaCaixa> salas, const std::string& busca);

bool grupoEhPasta(const std::string& chave);
// 0 without folder, 2 for a name in `remotos`, else 1.
int tipoDaConversaNaLista(const std::string& projeto, const std::set<std::string>& remotos);
// The tab to show: the open conversation's when it just changed, else the
// current one while it exists, else the first.
int tipoDeAbaParaContexto(bool mudou, std::optional<int> tipoDaConversa, const std::vector<int>& tipos, int atual);
// Pinned conversations of `pagina` of that type; all of them for a type < 0.
std::int64_t quantidadeDeFixadasNaAba(const std::vector<Conversation>& pagina, int tipo,
                                      const std::set<std::string>& remotos);

struct OpcaoDeOrganizacao {
  std::string rotulo;
  std::string valor;
};
// The two list styles of the grouping menu, labels untranslated.
std::vector<OpcaoDeOrganizacao> opcoesDeOrganizacaoDaLista();

// What makes up the "Local" and "Remoto" tabs, and the three tabs.
struct AbasCalculadas {
  std::vector<std::string> locais; // in order: chat folders, projects, counted folders
  std::set<std::string> remotos;
  std::vector<Aba> abas;
};
// Labels untranslated.
AbasCalculadas calcularAbas(const std::vector<std::string>& pastasChat, const std::vector<Projeto>& recentes,
                            const std::map<std::string, std::int64_t>& contagemPorPasta, std::int64_t soltas);
// The type of a group of the grouped list.
int tipoDoGrupo(const std::string& chave, const std::vector<Projeto>& recentes);

// Everything the rows depend on besides the grouped list.
struct EntradasDasLinhas {
  int tipo = -1; // the selected tab's type; < 0 lets every type pass
  bool comAbas = false;
  std::map<std::string, int> limites;
  bool mostrarArquivados = false;
  bool arquivadosRecolhidos = false;
  std::int64_t fixadasNaAba = 0;
  std::int64_t quantosArquivados = 0;
  std::function<int(const Conversation&)> tipoDaConversa;
  std::function<int(const std::string& chave)> tipoDoGrupo;
  // A folder put away: removed from the list or an archived project.
  std::function<bool(const std::string& nome)> guardada;
  std::function<bool(const std::string& chave)> recolhido;
};

std::vector<ItemDaLateral> calcularLinhasParaMostrar(const std::vector<LinhaDaLista>& grupos,
                                                     const EntradasDasLinhas& e);

// Conversation rows of the grouped list of that type (all for a type < 0).
std::int64_t contarConversasDoTipo(const std::vector<LinhaDaLista>& grupos, int tipo,
                                   const std::function<int(const Conversation&)>& tipoDaConversa);

// "agora", "5 min", "3 h", "2 d", else "dd/mm" in local time.
std::string quando(std::int64_t ms, std::int64_t agoraMs);

// The folder names of the grouped list with `arrastada` put just before
// `alvo` (at the end when `alvo` is not there); none when both are equal.
std::optional<std::vector<std::string>> ordemAposArrastar(const std::vector<LinhaDaLista>& grupos,
                                                          const std::string& arrastada, const std::string& alvo);

// Distinct names among archived recent projects and removed counted folders.
std::int64_t contarArquivados(const std::vector<Projeto>& recentes,
                              const std::map<std::string, std::int64_t>& contagemPorPasta,
                              const std::function<bool(const Projeto&)>& arquivado,
                              const std::function<bool(const std::string&)>& removido);

} // namespace lateral
} // namespace zerezi

namespace zerezi::lateral {

// The mark at the left of a conversation row, by the first rule that holds.
enum class MarcaDaEsquerda { status, zu, codigo, mcp, remota, soNesteAparelho, conversa };
struct SinaisDaLinha {
  bool statusAtivo = false; // a status other than none
  bool modoZu = false;
  bool codigo = false;
  bool comMcp = false;
  bool remota = false;
  bool soNesteAparelho = false;
};
MarcaDaEsquerda marcaDaEsquerda(const SinaisDaLinha& s);
const char* nomeDaMarca(MarcaDaEsquerda m);

} // namespace zerezi::lateral
