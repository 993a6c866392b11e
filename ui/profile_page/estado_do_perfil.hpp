#pragma once
// The profile page's state, shared by the files that draw its parts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;
struct ZuAccount;

struct Perfil : std::enable_shared_from_this<Perfil> {
  Perfil(AppState& e, bool emb);
  ~Perfil();

  AppState& estado;
  bool embutida = false;
  // Answers that arrive after a change of account are dropped.
  ContextoDaContaApi guarda;
  // False once the page is destroyed; late answers then change nothing.
  bool vivo = true;

  std::optional<std::string> emailGoogle;
  bool conferindoGoogle = false;
  std::optional<std::int64_t> totalDeSessoes;
  EstatisticasDoBanco contagens;
  std::unique_ptr<nlohmann::json> atividade; // an object; empty when none
  int baixadasVistas = -1;
  bool mostrarChave = false;
  std::optional<std::string> contaVista;
  // The key of the last read that succeeded, for the key card.
  std::optional<std::string> chave;

  GtkWidget* raiz = nullptr;
  GtkWidget* cabecalho = nullptr;
  GtkWidget* abas = nullptr;
  GtkWidget* listas[3] = {nullptr, nullptr, nullptr};
  GtkWidget* textoDaChave = nullptr;
  GtkWidget* cartaoDaChave = nullptr;
  unsigned idDaReconstrucao = 0;
  base::Ouvivel::Id ouvinte = 0;

  // Rebuilds once, after the current frame.
  void agendar();
  void reconstruir();
};

using PerfilPtr = std::shared_ptr<Perfil>;

// A client of the account service from the sync provider, with the key read
// now and a 20-second limit; none without a sync provider.
base::Tarefa<std::optional<ZiVidu>> clienteDoPerfil(AppState& estado);

base::Tarefa<void> carregarPerfil(PerfilPtr p);
base::Tarefa<void> verGoogle(PerfilPtr p);

GtkWidget* cabecalhoDoPerfil(const PerfilPtr& p);
GtkWidget* cartaoSync(const PerfilPtr& p);
GtkWidget* cartaoLocal(const PerfilPtr& p);
GtkWidget* cartaoChave(const PerfilPtr& p);
GtkWidget* cartaoUso(const PerfilPtr& p, const ZuAccount& conta);
GtkWidget* cartaoAtividade(const PerfilPtr& p);
GtkWidget* linhaDoGoogle(const PerfilPtr& p);

// Pieces of the page's look.
GtkWidget* cartao(const char* nome);
GtkWidget* tituloDoCartao(const char* icone, const std::string& titulo);
GtkWidget* textoSimples(const std::string& texto, const char* classe = nullptr);
GtkWidget* numero(const std::string& rotulo, const std::string& valor);
// A tile: icon, title, subtitle and, when `aoTocar` is given, a chevron.
GtkWidget* bloco(const char* nome, const char* icone, const std::string& titulo, const std::string& subtitulo,
                 std::function<void()> aoTocar = {});
// A modal yes/no question transient for `perto`; `aoResponder` gets true only for the yes button.
void perguntar(GtkWidget* perto, const char* nome, const std::string& titulo, const std::string& texto,
               const std::string& nao, const std::string& sim, std::function<void(bool)> aoResponder);
void avisar(const PerfilPtr& p, const std::string& texto);
// Opens a screen of the settings area; the page loads again once it is gone.
void abrirSubpagina(const PerfilPtr& p, const std::string& id, std::function<GtkWidget*()> construtor);

} // namespace zerezi

namespace zerezi {
// The photo step after the picker, for a picked file.
base::Tarefa<void> trocarFotoPorArquivo(PerfilPtr p, std::string caminho);
} // namespace zerezi

#include <chrono>

namespace zerezi {
// The Google connect flow's waits: 2 s between reads, 180 s in all. Tests shorten them.
struct EsperaDoGoogle {
  std::chrono::milliseconds intervalo{2000};
  std::chrono::milliseconds total{180000};
};
EsperaDoGoogle& esperaDoGoogle();
} // namespace zerezi
