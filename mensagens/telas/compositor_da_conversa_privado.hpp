#pragma once
// What the composer's files share: its state and the steps one file calls
// in the other.
#include "mensagens/telas/compositor_da_conversa.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "app/janela/selecao_de_arquivos.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/folha_de_modelos.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::compositor_da_conversa_detalhe {

using Ctx = std::shared_ptr<ContextoConversaMensagens>;

constexpr const char *kEmojis[] = {
    "😀", "😂",    "😊", "😍", "🙏", "👍",    "👏", "🙌", "🎉", "❤️", "🔥", "✅",
    "😉", "🤝", "😅", "😢", "😮", "🤔", "👀", "💪", "✨", "📦",      "🚚", "💬"};

struct Pendente {
  std::string bytes;
  std::string mime;
  std::string nome;
};

// One draft save; later saves wait for it.
struct Salvamento {
  base::Sinal feito;
  std::exception_ptr erro;
};

struct Estado {
  Ctx ctx;
  std::shared_ptr<bool> viva =
      std::make_shared<bool>(true); // the widget is on screen
  bool encerrado = false;
  std::uint64_t ouvinte = 0;

  std::vector<Pendente> pendentes;
  bool enviando = false;
  bool sugerindo = false;
  std::vector<std::string> sugestoes;
  std::string sugestaoUsada;
  std::vector<std::pair<std::string, std::string>>
      mencoes; // person id → mention text
  bool modoNotaAntes = false;
  bool mencoesNoPainel = false; // the desk panel offers the mentions
  guint timerRascunho = 0;
  std::string rascunhoSalvo;
  // When the last save was stored (monotonic µs): a read begun before it
  // still carries an older draft.
  std::int64_t rascunhoGravadoEm = 0;
  std::shared_ptr<Salvamento> ultimoSalvamento;
  bool conflitoAvisado = false;
  std::shared_ptr<GravadorDeVoz> gravador;
  std::optional<std::string> arquivoGravacao;
  std::optional<std::int64_t> inicioGravacao; // monotonic µs
  guint timerGravacao = 0;
  bool procurandoPessoas = false;
  bool confirmando = false;       // the "someone is answering" question is open
  bool iniciandoGravacao = false; // a recording is starting
  // What the strips were last drawn from: they are rebuilt only when it
  // changes.
  std::uint64_t versaoAnexos = 1, anexosDesenhados = 0;
  std::uint64_t versaoSugestoes = 1, sugestoesDesenhadas = 0;
  bool anexosComEnvio = false;

  GtkWidget *raiz = nullptr;
  GtkWidget *soVer = nullptr;
  GtkWidget *fechada = nullptr;
  GtkWidget *fechadaTexto = nullptr;
  GtkWidget *fechadaBotoes = nullptr;
  GtkWidget *enviarModelo = nullptr;
  GtkWidget *fechadaNota = nullptr;
  GtkWidget *compor = nullptr;
  GtkWidget *anexos = nullptr;
  GtkWidget *anexosLista = nullptr;
  GtkWidget *faixaNota = nullptr;
  GtkWidget *citando = nullptr;
  GtkWidget *citandoTexto = nullptr;
  GtkWidget *rascunhoIa = nullptr;
  GtkWidget *rascunhoIaTitulo = nullptr;
  GtkWidget *rascunhoIaTexto = nullptr;
  GtkWidget *sugestoesRolagem = nullptr;
  GtkWidget *sugestoesCaixa = nullptr;
  GtkWidget *mencionar = nullptr;
  GtkWidget *cancelarNota = nullptr;
  GtkWidget *sugerir = nullptr;
  GtkWidget *sugerirGiro = nullptr;
  GtkWidget *anexar = nullptr;
  GtkWidget *emoji = nullptr;
  GtkWidget *campoArea = nullptr;
  GtkWidget *campoRolagem = nullptr;
  GtkWidget *campo = nullptr;
  GtkWidget *dica = nullptr;
  GtkWidget *gravando = nullptr;
  GtkWidget *gravandoTempo = nullptr;
  GtkWidget *botaoEnviar = nullptr;
  GtkWidget *iconeEnviar = nullptr;
  gulong aoMudar = 0;

  ~Estado() {
    if (timerRascunho)
      g_source_remove(timerRascunho);
    if (timerGravacao)
      g_source_remove(timerGravacao);
  }
};

using P = std::shared_ptr<Estado>;

void atualizar(Estado &e);
void mudouSessao(Estado &e);
void abandonarGravacao(Estado &e);

// The composer's own steps (compositor_da_conversa.cpp).
void nomear(GtkWidget *w, const char *nome, const std::string &acessivel);
bool atual(const Estado &e);
bool leituraAtual(Estado &e);
void avisar(const Estado &e, const std::string &texto);
std::string textoDoCampo(const Estado &e);
void porTexto(Estado &e, const std::string &texto);
bool gravandoAgora(const Estado &e);
std::int64_t agoraS();
std::shared_ptr<Salvamento> salvarRascunho(const P &e);
void digitou(const P &e);
void limparTexto(Estado &e);

// Sending and what goes into the message (compositor_da_conversa_envio.cpp).
base::Tarefa<void> pararGravacao(P e, bool enviar);
void alternarGravacao(const P &e);
void enviar(const P &e);
base::Tarefa<void> prepararDoFraco(std::weak_ptr<Estado> fraco,
                                   std::vector<ArquivoDeEntrada> arquivos);
base::Tarefa<void> anexar(P e);
std::string campoDe(const nlohmann::json &j, const char *chave);
base::Tarefa<void> descartarRascunhoDaIa(P e);
void usarRascunhoDaIa(const P &e);
base::Tarefa<void> sugerir(P e);
void usarSugestao(const P &e, const std::string &texto);
base::Tarefa<void> mencionar(P e);
base::Tarefa<void> escolherEmoji(P e);

} // namespace zerezi::compositor_da_conversa_detalhe
