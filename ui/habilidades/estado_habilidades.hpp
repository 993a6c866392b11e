#pragma once
// The hub page's state, shared by its tabs: the catalogue and the switch of a
// skill, and the connections' busy flag and status lines. Owned by the page's
// root widget; `raiz` is null once the page is gone, and every result that
// arrives later is dropped.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/habilidades/catalogo_habilidades.hpp"
#include "ui/habilidades/habilidades_page.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;
struct VistaDasAbas;

class EstadoHabilidades {
public:
  EstadoHabilidades(AppState& estado, OpcoesHabilidadesPage opcoes);
  EstadoHabilidades(const EstadoHabilidades&) = delete;
  EstadoHabilidades& operator=(const EstadoHabilidades&) = delete;

  AppState& app;
  OpcoesHabilidadesPage opcoes;
  GtkWidget* raiz = nullptr;
  bool montada() const { return raiz != nullptr; }

  std::vector<ValorJson> catalogo;
  bool carregando = true;
  std::optional<std::string> erro;
  std::optional<std::string> alternando;
  std::map<std::string, std::string> filtros{{"habilidade", "todos"}, {"conexao", "todos"}, {"mcp", "todos"}};

  bool conectando = false;
  std::map<std::string, std::string> estadosDeConexao;
  std::map<std::string, bool> errosDeConexao;
  // The waits' clock; tests move it.
  RelogioDaConexao relogio = RelogioDaConexao::padrao();

  // ---- the catalogue and the page (estado_habilidades.cpp, habilidades_page.cpp, aba_habilidades.cpp) ----
  // None when nobody is signed in (20-second limit).
  base::Tarefa<std::optional<ZiVidu>> cliente();
  base::Tarefa<void> carregar();
  void guardar(const nlohmann::json& resposta);
  base::Tarefa<void> alternar(ValorJson entrada, bool ligar);
  // Rebuilds the tab bodies from the fields above.
  void repintar();
  base::Tarefa<void> fichaDaHabilidade(ValorJson entrada);
  // Shows tab 0, 1 or 2 (after the current frame, while the page is shown).
  void irParaAba(int indice);
  // The search text in use, and whether a text matches it.
  std::string busca() const;
  bool corresponde(const std::string& texto) const;
  // The page's widgets (aba_habilidades.hpp); none for a state without a page.
  std::shared_ptr<VistaDasAbas> vista;

  // ---- the connections tab (conexoes.cpp, conexoes_meta.cpp, conexoes_formularios.cpp) ----
  // An entry's icon name (the skill rows and sheets use it too).
  static const char* icone(const std::string& id);
  // Fills `caixa` with what the connections tab shows after its message
  // line: the channels card, one row per provider, the site chat, the
  // official connectors and the notes vault, as the search allows.
  void preencherAbaConexoes(GtkWidget* caixa, const std::vector<ValorJson>& visiveis, bool mostrarChatDoSite);
  GtkWidget* linhaDeConexao(const GrupoDeProvedor& grupo);
  base::Tarefa<void> fichaDoProvedor(GrupoDeProvedor grupo);
  // `texto`: a source text (translated here) or the service's own words.
  void marcarConexao(const std::string& provedor, const std::string& texto, bool erro = false, bool avisar = false);
  base::Tarefa<bool> acompanharConexao(InterpretarConexao interpretar, ConsultarConexao consultar,
                                       std::string provedor,
                                       std::chrono::seconds limite = std::chrono::seconds(180));
  base::Tarefa<void> conectarProvedor(std::string nome);
  base::Tarefa<void> desconectarProvedor(std::string nome);
  // Facts of the catalogue the flows read.
  bool whatsappPodeMais() const;
  bool metaPodeMais() const;
  std::vector<ValorJson> numerosWhatsapp() const;
  std::vector<ValorJson> contasMeta() const;

  // ---- WhatsApp, Facebook and Instagram (conexoes_meta.cpp) ----
  base::Tarefa<void> conectarWhatsapp();
  // The "Facebook e Instagram" connection, and the disconnect of one Page or account.
  base::Tarefa<void> conectarMetaPaginas();
  base::Tarefa<void> desconectarMeta();
  // Its own members go below this line.
  // The two ways of connecting WhatsApp Business: the person's own API
  // credentials, or the number kept in the phone app (authorised in the browser).
  base::Tarefa<void> conectarWhatsappApi();
  base::Tarefa<void> conectarWhatsappCoexistencia();

  // ---- database, private e-mail, GitHub, Google (conexoes_formularios.cpp) ----
  base::Tarefa<void> conectarBanco();
  base::Tarefa<void> conectarEmailPrivado();
  base::Tarefa<void> conectarGithub();
  base::Tarefa<void> conectarGoogle();
  // Its own members go below this line.
  // The WhatsApp number to disconnect: none when dismissed, an empty choice for every number.
  base::Tarefa<std::optional<std::optional<std::string>>> escolherNumeroWhatsapp(std::vector<ValorJson> numeros);
  // GitHub and Google: authorised in the browser, then followed on the service.
  base::Tarefa<void> conectarNoNavegador(std::string provedor);
  // After a connection changed: the application reconnects the account's
  // home tool server (through `aoRecarregarFerramentas` when set, for tests).
  void recarregarFerramentasDaCasa();
  std::function<void()> aoRecarregarFerramentas;
  // Callbacks that may outlive the page hold it weakly.
  std::shared_ptr<int> vidaDasConexoes_ = std::make_shared<int>(0);

  // Tasks of this page; they end with it.
  base::EscopoDeTarefas escopo;
};

} // namespace zerezi
