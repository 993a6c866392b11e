#include "ui/objetivo_conversa/objetivo_conversa.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/app_state.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"
#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/objetivo_conversa/objetivo_conversa_privado.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace objetivo_conversa {

namespace {

// Bursts of changes (a worker streaming its events) give one redraw.
constexpr unsigned kIntervaloDeRedesenhoMs = 100;
constexpr const char* kAmbar = "#B45309";

} // namespace

bool pedeAtencao(EstadoMissaoLonga estado) {
  return estado == EstadoMissaoLonga::aguardandoContinuacao || estado == EstadoMissaoLonga::pausada ||
         estado == EstadoMissaoLonga::limiteAtingido;
}

const char* corDoEstado(EstadoMissaoLonga estado) { return pedeAtencao(estado) ? kAmbar : kCorPrimaria; }

const char* iconeDoEstado(EstadoMissaoLonga estado) {
  return pedeAtencao(estado) ? "media-playback-pause-symbolic" : "mark-location-symbolic";
}

std::string tituloDoEstado(EstadoMissaoLonga estado) {
  return std::string(t("Tarefa longa")) + " · " + estadoDaTarefaLonga(estado);
}

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

std::string marcacaoDoTempo(const std::string& tempo) {
  char* escapado = g_markup_escape_text(tempo.c_str(), -1);
  std::string r = std::string("<span font_features=\"tnum\">") + escapado + "</span>";
  g_free(escapado);
  return r;
}

OuveTarefaLonga::OuveTarefaLonga(base::Ouvivel& estado, std::function<void()> redesenhar,
                                 std::function<bool()> correndo)
    : estado_(estado), redesenhar_(std::move(redesenhar)), correndo_(std::move(correndo)) {}

OuveTarefaLonga::~OuveTarefaLonga() { desligar(); }

void OuveTarefaLonga::seguir(GtkWidget* alvo, GtkWidget* dono) {
  // Tied to the owner: the handlers go when it does, even if `alvo` lives on.
  g_signal_connect_object(alvo, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                            auto* o = static_cast<OuveTarefaLonga*>(
                                g_object_get_data(G_OBJECT(d), "zerezi-ouve-tarefa-longa"));
                            if (o) o->ligar();
                          }),
                          dono, GConnectFlags{});
  g_signal_connect_object(alvo, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                            auto* o = static_cast<OuveTarefaLonga*>(
                                g_object_get_data(G_OBJECT(d), "zerezi-ouve-tarefa-longa"));
                            if (o) o->desligar();
                          }),
                          dono, GConnectFlags{});
  if (gtk_widget_get_mapped(alvo)) ligar();
}

void OuveTarefaLonga::ligar() {
  if (tique_) return;
  for (base::Ouvivel* o : {static_cast<base::Ouvivel*>(&MissoesLongas::instance()),
                           static_cast<base::Ouvivel*>(&Tarefas::instance()), &estado_})
    ouvintes_.emplace_back(o, o->adicionarOuvinte([this] { agendar(); }));
  tique_ = g_timeout_add_seconds(
      1,
      [](gpointer d) -> gboolean {
        auto* o = static_cast<OuveTarefaLonga*>(d);
        // A paused or waiting mission's time stands still: nothing to redraw.
        if (o->correndo_()) o->redesenhar_();
        return G_SOURCE_CONTINUE;
      },
      this);
  redesenhar_();
}

void OuveTarefaLonga::desligar() {
  for (auto [o, id] : ouvintes_) o->removerOuvinte(id);
  ouvintes_.clear();
  for (unsigned* fonte : {&tique_, &adiamento_})
    if (*fonte) {
      g_source_remove(*fonte);
      *fonte = 0;
    }
}

void OuveTarefaLonga::agendar() {
  if (adiamento_) return;
  adiamento_ = g_timeout_add(
      kIntervaloDeRedesenhoMs,
      [](gpointer d) -> gboolean {
        auto* o = static_cast<OuveTarefaLonga*>(d);
        o->adiamento_ = 0;
        o->redesenhar_();
        return G_SOURCE_REMOVE;
      },
      this);
}

namespace {

struct Chip {
  AppState& estado;
  std::function<std::optional<std::string>()> conversaId;
  std::function<void()> abrirTarefas;
  GtkWidget* botao = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* rotulo = nullptr;
  GtkWidget* tempo = nullptr;
  std::string cor;
  std::string marcacao;
  std::optional<MissaoLonga> missao;

  void redesenhar();
};

void Chip::redesenhar() {
  missao = tarefaLongaVisivel(conversaId());
  gtk_widget_set_visible(botao, missao.has_value());
  AtkObject* acessivel = gtk_widget_get_accessible(botao);
  auto nomear = [acessivel](const std::string& nome) {
    if (nome != (atk_object_get_name(acessivel) ? atk_object_get_name(acessivel) : ""))
      atk_object_set_name(acessivel, nome.c_str());
  };
  if (!missao) {
    nomear(t("Tarefa longa")); // named while it waits to show
    return;
  }
  const EstadoMissaoLonga e = missao->estado;
  if (cor != corDoEstado(e)) {
    cor = corDoEstado(e);
    estiloLocal(botao, "padding: 2px 10px; border-radius: 999px; border: 1px solid alpha(" + cor +
                           ", 0.55); background-image: none; background-color: alpha(" + cor +
                           ", 0.10); box-shadow: none;");
    estiloLocal(rotulo, "color: " + cor + "; font-size: small; font-weight: 600;");
    estiloLocal(icone, "color: " + cor + ";");
    gtk_image_set_from_icon_name(GTK_IMAGE(icone), iconeDoEstado(e), GTK_ICON_SIZE_MENU);
  }
  const std::string titulo = tituloDoEstado(e);
  const std::string duracao = tempoDaTarefaLonga(std::chrono::milliseconds(missao->duracao(agoraMs())));
  gtk::definirTexto(rotulo, titulo);
  if (const std::string m = marcacaoDoTempo(duracao); m != marcacao) {
    marcacao = m;
    gtk_label_set_markup(GTK_LABEL(tempo), m.c_str());
  }
  std::string dica = missao->pedido;
  if (const std::string passo = base::aparar(missao->proximoPasso); pedeAtencao(e) && !passo.empty())
    dica += "\n" + passo;
  dica += std::string("\n") + t("Abrir no painel de Tarefas");
  gchar* antes = gtk_widget_get_tooltip_text(botao);
  if (dica != (antes ? antes : "")) gtk_widget_set_tooltip_text(botao, dica.c_str());
  g_free(antes);
  nomear(titulo + ", " + duracao);
}

} // namespace

} // namespace objetivo_conversa

std::optional<MissaoLonga> tarefaLongaVisivel(const std::optional<std::string>& conversaId) {
  const std::string id = base::aparar(conversaId.value_or(""));
  if (id.empty() || !Tarefas::instance().conversaVisivel(id)) return std::nullopt;
  auto m = MissoesLongas::instance().daConversa(id);
  if (!m || m->estado == EstadoMissaoLonga::concluida || m->estado == EstadoMissaoLonga::parada) return std::nullopt;
  return m;
}

std::string estadoDaTarefaLonga(EstadoMissaoLonga estado) {
  switch (estado) {
  case EstadoMissaoLonga::ativa: return t("em andamento");
  case EstadoMissaoLonga::aguardandoTarefa: return t("aguardando processo");
  case EstadoMissaoLonga::aguardandoRede: return t("aguardando rede");
  case EstadoMissaoLonga::aguardandoSsh: return t("aguardando SSH");
  case EstadoMissaoLonga::aguardandoContinuacao: return t("Aguardando continuação");
  case EstadoMissaoLonga::pausada: return t("pausada");
  case EstadoMissaoLonga::concluida: return t("concluída");
  case EstadoMissaoLonga::limiteAtingido: return t("no limite");
  case EstadoMissaoLonga::parada: return t("descartada");
  }
  return t("pausada");
}

std::string tempoDaTarefaLonga(std::chrono::milliseconds duracao) {
  const long long segundos = std::chrono::duration_cast<std::chrono::seconds>(duracao).count();
  const long long h = segundos / 3600, minutos = segundos / 60, m = minutos - 60 * h, s = segundos - 60 * minutos;
  if (h > 0) return std::to_string(h) + "h " + std::to_string(m) + "min";
  if (m < 1) return std::to_string(s) + "s";
  return std::to_string(m) + "min " + std::to_string(s) + "s";
}

GtkWidget* objetivoDaConversa(AppState& estado, std::function<std::optional<std::string>()> conversaId,
                              std::function<void()> abrirTarefas) {
  using namespace objetivo_conversa;
  auto* c = new Chip{.estado = estado, .conversaId = std::move(conversaId), .abrirTarefas = std::move(abrirTarefas)};
  // A button: a tap, Enter and Space open the panel, and it is in the focus chain.
  c->botao = gtk_button_new();
  gtk_widget_set_name(c->botao, "objetivo-da-conversa");
  gtk_button_set_relief(GTK_BUTTON(c->botao), GTK_RELIEF_NONE);
  gtk_widget_set_halign(c->botao, GTK_ALIGN_START);
  gtk_widget_set_no_show_all(c->botao, TRUE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  c->icone = gtk_image_new();
  c->rotulo = gtk_label_new("");
  gtk_widget_set_name(c->rotulo, "objetivo-da-conversa-estado");
  gtk_label_set_ellipsize(GTK_LABEL(c->rotulo), PANGO_ELLIPSIZE_END);
  c->tempo = gtk_label_new("");
  gtk_widget_set_name(c->tempo, "objetivo-da-conversa-tempo");
  gtk_style_context_add_class(gtk_widget_get_style_context(c->tempo), "dim-label");
  estiloLocal(c->tempo, "font-size: small;");
  gtk_box_pack_start(GTK_BOX(linha), c->icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), c->rotulo, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), c->tempo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(c->botao), linha);
  gtk_widget_show_all(linha);
  gtk::aoClicar(c->botao, [c] {
    pedidoDeAbaDasTarefas().definir("longa");
    if (c->abrirTarefas) c->abrirTarefas();
  });
  auto* ouve = new OuveTarefaLonga(
      estado, [c] { c->redesenhar(); },
      [c] { return c->missao && c->missao->emAndamento() && gtk_widget_get_mapped(c->botao); });
  g_object_set_data_full(G_OBJECT(c->botao), "zerezi-chip-do-objetivo", c,
                         [](gpointer d) { delete static_cast<Chip*>(d); });
  g_object_set_data_full(G_OBJECT(c->botao), "zerezi-ouve-tarefa-longa", ouve,
                         [](gpointer d) { delete static_cast<OuveTarefaLonga*>(d); });
  // Hidden, the chip is never mapped: it follows the place it is put in, so
  // that it can come back when a mission starts.
  g_signal_connect(c->botao, "parent-set", G_CALLBACK(+[](GtkWidget* w, GtkWidget*, gpointer d) {
                     if (GtkWidget* pai = gtk_widget_get_parent(w)) static_cast<OuveTarefaLonga*>(d)->seguir(pai, w);
                   }),
                   ouve);
  c->redesenhar();
  return c->botao;
}

} // namespace zerezi
