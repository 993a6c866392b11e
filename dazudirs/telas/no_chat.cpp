#include "dazudirs/telas/no_chat.hpp"

#include <gtk/gtk.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/telas/boas_vindas.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "dazudirs/telas/painel.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace no_chat {

bool painelAoLado(int larguraDaJanelaNoChat) { return larguraDaJanelaNoChat >= kLarguraDoPainelAoLado; }

std::optional<Dazudir> dazudirDaConversaAtual(const AppState& estado) {
  const auto& atual = nucleo(estado).current;
  return DazudirsEstado::instance().daConversa(atual ? atual->id() : std::string());
}

std::string primeiraLinha(const std::string& texto) {
  const std::string aparado = base::aparar(texto);
  return aparado.substr(0, aparado.find('\n'));
}

} // namespace no_chat

namespace {

int larguraDaJanelaNoChat(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  if (!topo || !gtk_widget_is_toplevel(topo)) return 0;
  return gtk_widget_get_allocated_width(topo);
}

// Calls `f` after the window of `w` changes width (outside the layout pass).
void aoMudarALarguraNoChat(GtkWidget* w, std::function<void()> f) {
  struct Estado {
    std::function<void()> f;
    int largura = -1;
    unsigned fonte = 0;
  };
  auto* e = new Estado{std::move(f)};
  g_signal_connect_data(
      w, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer p) {
        auto* e = static_cast<Estado*>(p);
        const int l = larguraDaJanelaNoChat(w);
        if (l == e->largura || e->fonte) return;
        e->largura = l;
        e->fonte = g_idle_add(
            +[](gpointer p) -> gboolean {
              auto* e = static_cast<Estado*>(p);
              e->fonte = 0;
              e->f();
              return G_SOURCE_REMOVE;
            },
            e);
      }),
      e,
      +[](gpointer p, GClosure*) {
        auto* e = static_cast<Estado*>(p);
        if (e->fonte) g_source_remove(e->fonte);
        delete e;
      },
      GConnectFlags(0));
}

struct PainelAoLadoNoChat {
  AppState* estado;
  GtkWidget* raiz = nullptr;
  GtkWidget* divisor = nullptr;
  GtkWidget* lugar = nullptr;
  std::string mostrada; // the companion whose panel is in `lugar`
};

void atualizarPainelAoLado(PainelAoLadoNoChat& a) {
  const auto d = no_chat::dazudirDaConversaAtual(*a.estado);
  const bool mostra = d && no_chat::painelAoLado(larguraDaJanelaNoChat(a.raiz));
  const std::string id = mostra ? d->id : std::string();
  if (id != a.mostrada) {
    gtk::esvaziar(a.lugar);
    if (mostra) {
      GtkWidget* painel = PainelDaDazudir(*a.estado, id);
      gtk_widget_set_vexpand(painel, TRUE);
      gtk_box_pack_start(GTK_BOX(a.lugar), painel, TRUE, TRUE, 0);
      gtk_widget_show_all(painel);
    }
    a.mostrada = id;
  }
  gtk_widget_set_visible(a.divisor, mostra);
  gtk_widget_set_visible(a.lugar, mostra);
}

} // namespace

GtkWidget* DazudirNoChat(AppState& estado, GtkWidget* filho) {
  auto* a = new PainelAoLadoNoChat{&estado};
  a->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(a->raiz, "dazudir-no-chat");
  g_object_set_data_full(
      G_OBJECT(a->raiz), "ao-lado", a, +[](gpointer p) { delete static_cast<PainelAoLadoNoChat*>(p); });
  gtk_box_pack_start(GTK_BOX(a->raiz), filho, TRUE, TRUE, 0);
  a->divisor = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_box_pack_start(GTK_BOX(a->raiz), a->divisor, FALSE, FALSE, 0);
  a->lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(a->lugar, "dazudir-painel-ao-lado");
  gtk_widget_set_size_request(a->lugar, no_chat::kLarguraDoPainel, -1);
  gtk_box_pack_start(GTK_BOX(a->raiz), a->lugar, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(a->divisor, TRUE);
  gtk_widget_set_no_show_all(a->lugar, TRUE);
  dazudir_page::ouvir(a->raiz, DazudirsEstado::instance(), [a] { atualizarPainelAoLado(*a); });
  dazudir_page::ouvir(a->raiz, nucleo(estado), [a] { atualizarPainelAoLado(*a); });
  aoMudarALarguraNoChat(a->raiz, [a] { atualizarPainelAoLado(*a); });
  atualizarPainelAoLado(*a);
  return a->raiz;
}

namespace {

void abrirDetalhesDaDazudir(AppState* estado, GtkWidget* botao, const std::string& id) {
  OlharDaDazudir* olhar = OlharDaDazudir::de(botao);
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 620;
  opcoes.altura = 760;
  opcoes.nome = "dazudir-detalhes-painel";
  largura::abrirPainel(
      [estado, id, olhar](std::function<void()>) -> GtkWidget* {
        GtkWidget* painel = PainelDaDazudir(*estado, id);
        if (olhar) {
          // The mascots inside keep looking where the chat's do.
          OlharDaDazudir& dentro = OlharDaDazudir::colocar(painel);
          dentro.definirAlvo(olhar->alvo());
          dazudir_page::ouvir(painel, *olhar, [olhar, &dentro] { dentro.definirAlvo(olhar->alvo()); });
        }
        return painel;
      },
      opcoes);
}

struct DetalhesNoChat {
  AppState* estado;
  std::string id; // empty: the open conversation's companion
  bool soEstreita = false;
  GtkWidget* raiz = nullptr;
  std::string mostrado; // id + mode of the button drawn
};

void atualizarDetalhesNoChat(DetalhesNoChat& d) {
  std::optional<Dazudir> dz =
      d.id.empty() ? no_chat::dazudirDaConversaAtual(*d.estado) : DazudirsEstado::instance().porId(d.id);
  if (dz && d.soEstreita && no_chat::painelAoLado(larguraDaJanelaNoChat(d.raiz))) dz.reset();
  const bool desligado = DazudirsEstado::instance().modoMascote == "desligado";
  const std::string chave = dz ? dz->id + (desligado ? "|0|" : "|1|") + dz->aparencia.toJson().dump() : "";
  if (chave == d.mostrado) return;
  d.mostrado = chave;
  gtk::esvaziar(d.raiz);
  if (!dz) return;
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, "dazudir-detalhes");
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(botao, t("Detalhes da Dazudir"));
  atk_object_set_name(gtk_widget_get_accessible(botao), t("Detalhes da Dazudir"));
  GtkWidget* icone;
  if (desligado) {
    icone = gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 20);
    gtk_widget_set_name(icone, "dazudir-detalhes-brilho");
  } else {
    icone = mascoteVivoDaDazudir(*dz, 28);
    gtk_widget_set_size_request(icone, 28, 28);
    gtk_widget_set_name(icone, "dazudir-detalhes-mascote");
  }
  gtk_container_add(GTK_CONTAINER(botao), icone);
  AppState* estado = d.estado;
  const std::string id = dz->id;
  gtk::aoClicar(botao, [estado, botao, id] { abrirDetalhesDaDazudir(estado, botao, id); });
  gtk_box_pack_start(GTK_BOX(d.raiz), botao, FALSE, FALSE, 0);
  gtk_widget_show_all(d.raiz);
}

GtkWidget* detalhesNoChat(AppState& estado, std::string id, bool soEstreita) {
  auto* d = new DetalhesNoChat{&estado, std::move(id), soEstreita};
  d->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  g_object_set_data_full(
      G_OBJECT(d->raiz), "detalhes", d, +[](gpointer p) { delete static_cast<DetalhesNoChat*>(p); });
  dazudir_page::ouvir(d->raiz, DazudirsEstado::instance(), [d] { atualizarDetalhesNoChat(*d); });
  if (d->id.empty()) dazudir_page::ouvir(d->raiz, nucleo(estado), [d] { atualizarDetalhesNoChat(*d); });
  // Kept shown, even empty, so that it hears the window's width.
  if (soEstreita) aoMudarALarguraNoChat(d->raiz, [d] { atualizarDetalhesNoChat(*d); });
  atualizarDetalhesNoChat(*d);
  return d->raiz;
}

} // namespace

GtkWidget* DetalhesDaDazudir(AppState& estado, const std::string& dazudirId) {
  return detalhesNoChat(estado, dazudirId, false);
}

GtkWidget* DetalhesDaConversaAtual(AppState& estado, bool soEstreita) { return detalhesNoChat(estado, "", soEstreita); }

bool mostraBoasVindasDaDazudir(const AppState& estado) {
  return no_chat::dazudirDaConversaAtual(estado) && provedoresEMotores(estado).configured();
}

namespace {

struct BoasVindasDoChat {
  AppState* estado;
  std::function<void(std::string)> aoEscolher;
  GtkWidget* raiz = nullptr;
  std::string mostrada;
};

void atualizarBoasVindasDoChat(BoasVindasDoChat& v) {
  const auto d = no_chat::dazudirDaConversaAtual(*v.estado);
  const std::string chave = d ? d->id + "|" + d->nome + "|" + d->aparencia.toJson().dump() : "";
  if (chave == v.mostrada) return;
  v.mostrada = chave;
  gtk::esvaziar(v.raiz);
  if (d) gtk_box_pack_start(GTK_BOX(v.raiz), BoasVindasDaDazudir(*d, v.aoEscolher), TRUE, TRUE, 0);
}

} // namespace

GtkWidget* BoasVindasNoChat(AppState& estado, std::function<void(std::string)> aoEscolher) {
  auto* v = new BoasVindasDoChat{&estado, std::move(aoEscolher)};
  v->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->raiz, "dazudir-boas-vindas-no-chat");
  g_object_set_data_full(
      G_OBJECT(v->raiz), "vindas", v, +[](gpointer p) { delete static_cast<BoasVindasDoChat*>(p); });
  dazudir_page::ouvir(v->raiz, DazudirsEstado::instance(), [v] { atualizarBoasVindasDoChat(*v); });
  dazudir_page::ouvir(v->raiz, nucleo(estado), [v] { atualizarBoasVindasDoChat(*v); });
  atualizarBoasVindasDoChat(*v);
  return v->raiz;
}

namespace {

struct ResultadosNoChat {
  AppState* estado;
  std::string id;
  GtkWidget* lista = nullptr;
  int leitura = 0; // a newer read replaces the older one
  base::EscopoDeTarefas escopo;
};

std::string textoDoResultado(const Message& m) {
  std::string texto;
  for (const auto& p : m.parts)
    if (p.type() == "text" && p.text()) {
      if (!texto.empty()) texto += "\n";
      texto += *p.text();
    }
  return texto;
}

void mostrarResultados(ResultadosNoChat& r, const std::vector<Message>& mensagens) {
  gtk::esvaziar(r.lista);
  int n = 0;
  for (auto it = mensagens.rbegin(); it != mensagens.rend() && n < 10; ++it) {
    if (it->role != "assistant" || it->status != "completed") continue;
    GtkWidget* rotulo = nullptr;
    GtkWidget* b = gtk::botaoDeLinha(("dazudir-resultado-" + it->id()).c_str(), "text-x-generic-symbolic",
                                     no_chat::primeiraLinha(textoDoResultado(*it)), &rotulo);
    if (rotulo) {
      gtk_label_set_lines(GTK_LABEL(rotulo), 2);
      gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
      gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    }
    AppState* estado = r.estado;
    const std::string id = r.id;
    gtk::aoClicar(b, [estado, id] { base::disparar(dazudir_page::abrirDazudir(*estado, id), "abrir um resultado"); });
    gtk_box_pack_start(GTK_BOX(r.lista), b, FALSE, FALSE, 0);
    ++n;
  }
  gtk_widget_show_all(r.lista);
}

base::Tarefa<void> _lerResultados(ResultadosNoChat* r) {
  const int minha = ++r->leitura;
  gtk::esvaziar(r->lista);
  const auto conversa = DazudirsEstado::instance().conversaDe(r->id);
  std::vector<Message> mensagens;
  if (conversa) {
    try {
      auto lista = nucleo(*r->estado).db.listMessages(*conversa);
      mensagens = co_await std::move(lista);
    } catch (const std::exception& e) {
      g_debug("[dazudirs] resultados: %s", e.what());
      co_return;
    }
  }
  if (minha != r->leitura) co_return;
  mostrarResultados(*r, mensagens);
}

} // namespace

GtkWidget* ResultadosDaDazudir(AppState& estado, const std::string& dazudirId) {
  auto* r = new ResultadosNoChat{&estado, dazudirId};
  r->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(r->lista, "dazudir-resultados");
  g_object_set_data_full(
      G_OBJECT(r->lista), "resultados", r, +[](gpointer p) { delete static_cast<ResultadosNoChat*>(p); });
  dazudir_page::ouvir(r->lista, DazudirsEstado::instance(), [r] { r->escopo.disparar(_lerResultados(r), "ler os resultados"); });
  r->escopo.disparar(_lerResultados(r), "ler os resultados");
  return r->lista;
}

} // namespace zerezi
