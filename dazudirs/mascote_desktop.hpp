#pragma once
// The companion's mascot as a desktop window process of its own: the file
// protocol both processes speak, the main process's side that starts, feeds
// and stops the mascot, and the mascot process's start-up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GSubprocess GSubprocess;

namespace motor {
class Aplicativo;
}

namespace base {
class Sinal;
}

namespace zerezi {

struct Dazudir;
enum class HumorDaDazudir;

// Steps run one after the other in the order they were appended, whatever
// the previous one's outcome.
class FilaDePassos {
public:
  FilaDePassos();
  ~FilaDePassos();
  // Appends now; the task answered waits for the step and carries its failure.
  base::Tarefa<void> acrescentar(std::function<base::Tarefa<void>()> passo);
  // Waits for every step appended so far.
  base::Tarefa<void> esvaziar();

private:
  std::shared_ptr<base::Sinal> fim_;
  std::unique_ptr<base::EscopoDeTarefas> tarefas_;
};

// One mascot run's files, all named after the data file. Each file has one
// writer and is replaced whole, so a reader never sees half of it.
class ArquivosDoMascote {
public:
  explicit ArquivosDoMascote(std::string caminho);

  const std::string& caminho() const { return caminho_; }
  std::string pedido() const { return caminho_ + ".pedido"; }
  std::string posicao() const { return caminho_ + ".posicao"; }
  std::string pulso() const { return caminho_ + ".pulso"; }
  std::string log() const { return caminho_ + ".log"; }

  // The file's JSON object (the data file when none is named); null when it
  // is missing, unreadable, malformed or not an object.
  nlohmann::ordered_json ler() const;
  nlohmann::ordered_json ler(const std::string& arquivo) const;

  // Main process: the data, with the saved position copied in.
  base::Tarefa<void> gravar(nlohmann::ordered_json dados);
  // Mascot process: a request stamped now.
  base::Tarefa<void> pedir(std::string pedido);
  // Main process: the heartbeat.
  base::Tarefa<void> bater();
  // Rewrites the data when the position file changed since the last write.
  base::Tarefa<void> sincronizarPosicao(nlohmann::ordered_json dados);
  // Handles the request file once; a stamp not newer than the last one
  // handled is ignored.
  using Acao = std::function<base::Tarefa<void>()>;
  base::Tarefa<void> atender(Acao abrir, std::function<base::Tarefa<void>(std::string alertaId)> alerta, Acao esconder,
                             Acao fechar);
  // Mascot process: the main process beat within the last 4 s.
  bool maeViva() const;
  // Mascot process: a line of the start-up log; a failure is ignored.
  void registrar(const std::string& passo) const;

  std::int64_t ultimoQuando = 0;
  std::string ultimaPosicao = "null";

private:
  std::string caminho_;
};

namespace mascote_desktop {

std::int64_t agoraEmMs();

// The pulse is fresh when it is between 0 and 4000 ms old.
bool pulsoVivo(std::int64_t pulso, std::int64_t agora);

// The request's alert id when it is "alerta:" and 64 lowercase hex digits.
std::optional<std::string> alertaDoPedido(const std::string& pedido);

// The alert of a data object when its id is 64 lowercase hex digits.
bool idDeAlertaValido(const std::string& id);

constexpr double kLargura = 168;
constexpr double kAltura = 280;

struct Area {
  double x = 0, y = 0, largura = 0, altura = 0;
};

// Where the window opens: the saved position when it has numbers, else near
// the bottom right corner; always inside the visible area.
std::pair<double, double> posicaoInicial(const nlohmann::ordered_json& posicao, const Area& visivel);

// What the screens give the mascot process, filled by start-up.
struct MontagemDaVista {
  // The window steps of start-up; `passo` logs each one by name.
  std::function<void(GtkWidget* vista, const std::function<void(const std::string&)>& passo)> prepararJanela;
  // The primary display's visible area.
  std::function<Area(GtkWidget* vista)> areaVisivel;
  std::function<void(GtkWidget* vista, double x, double y)> mover;
  // Puts the mascot's root view into the engine view.
  std::function<void(motor::Aplicativo& app, std::shared_ptr<ArquivosDoMascote> arquivos, nlohmann::ordered_json dados)>
      montar;
};
MontagemDaVista& montagemDaVista();

// The mascot process: window, position, language, view, then shown without
// focus. Raises on any failure (the entry then exits with code 1).
base::Tarefa<void> iniciarJanelaDoMascote(motor::Aplicativo& app, std::string caminho);

} // namespace mascote_desktop

// The main process's side: one per process.
class MascoteDesktop {
public:
  static MascoteDesktop& instance();
  ~MascoteDesktop();

  // What this layer reads from above; start-up and the integrations fill it.
  struct Ganchos {
    // The companion's alert for its balloon ({"id", "tipo"}) or null.
    std::function<nlohmann::ordered_json(const Dazudir&)> alertaDoBalao;
    std::function<bool()> seguirMouse;
    // Shows the main window (restored when minimised) and focuses it.
    std::function<base::Tarefa<void>()> mostrarJanelaPrincipal;
    // Sends the companion back into its conversation (empty: the chosen one).
    std::function<base::Tarefa<void>(std::string dazudirId)> voltarParaConversa;
  };
  Ganchos ganchos;
  std::function<void(std::string dazudirId)> aoAbrirDazudir;
  std::function<void(std::string dazudirId, std::string alertaId)> aoAbrirAlerta;

  // Starts or stops the mascot process, in turn with the other steps. True
  // when started, already running or stopped; false without data or on a
  // failure.
  base::Tarefa<bool> ligar(bool ligado);
  // The data the mascot shows; written at once when it runs.
  base::Tarefa<void> atualizar(HumorDaDazudir humor, const Dazudir& dazudir, bool reduzirMovimento);

  bool rodando() const { return processo_ != nullptr; }
  int pid() const;
  const nlohmann::ordered_json* dados() const { return dados_.get(); }
  const ArquivosDoMascote* arquivos() const { return arquivos_.get(); }

  // Tests and the benchmark point these elsewhere; empty: this executable
  // and the application-support folder.
  std::string executavel;
  std::string pasta;
  std::vector<std::pair<std::string, std::string>> ambiente;

private:
  MascoteDesktop();
  base::Tarefa<bool> iniciar();
  base::Tarefa<bool> parar();
  void tique();
  base::Tarefa<void> atenderPedidos();
  base::Tarefa<void> vigiar(GSubprocess* processo);

  std::unique_ptr<FilaDePassos> fila_;
  std::unique_ptr<nlohmann::ordered_json> dados_;
  std::shared_ptr<ArquivosDoMascote> arquivos_;
  GSubprocess* processo_ = nullptr;
  bool terminou_ = false;
  unsigned timer_ = 0;
  bool ocupado_ = false;
  std::unique_ptr<base::EscopoDeTarefas> tarefas_;
};

} // namespace zerezi
