#include "ui/conversa_entre_pessoas/tique.hpp"

#include <gtk/gtk.h>

#include <atk/atk.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace tique_detalhe {

std::int64_t inteiro(const nlohmann::json& v) {
  if (!v.is_number()) return 0;
  if (v.is_number_float()) return std::int64_t(std::trunc(v.get<double>()));
  return v.get<std::int64_t>();
}

std::int64_t marca(const nlohmann::json& leituras, const std::string& pessoa, const char* chave) {
  if (!leituras.is_object()) return 0;
  auto p = leituras.find(pessoa);
  if (p == leituras.end() || !p->is_object()) return 0;
  auto v = p->find(chave);
  return v == p->end() ? 0 : inteiro(*v);
}

constexpr double kAzul[3] = {0x34 / 255.0, 0xB7 / 255.0, 0xF1 / 255.0};

// Drawn rather than taken from the icon theme: there is no standard double check.
enum class Desenho { relogio, erro, check, duplo };

void corDoTexto(GtkWidget* w, GdkRGBA* cor) {
  gtk_style_context_get_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, cor);
}

void tracarCheck(cairo_t* cr, double x, double s) {
  cairo_move_to(cr, x + s * 0.10, s * 0.52);
  cairo_line_to(cr, x + s * 0.36, s * 0.76);
  cairo_line_to(cr, x + s * 0.82, s * 0.26);
}

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer) {
  const auto d = Desenho(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "tique-desenho")));
  const auto cor = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "tique-cor")); // 0 muted, 1 error, 2 blue
  const double s = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  GdkRGBA c;
  corDoTexto(w, &c);
  if (cor == 1) {
    GdkRGBA erro;
    if (gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "error_color", &erro)) c = erro;
    else c = GdkRGBA{0.85, 0.18, 0.18, 1};
    cairo_set_source_rgb(cr, c.red, c.green, c.blue);
  } else if (cor == 2) {
    cairo_set_source_rgb(cr, kAzul[0], kAzul[1], kAzul[2]);
  } else {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, 0.55);
  }
  cairo_set_line_width(cr, std::max(1.2, s / 10));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (d) {
  case Desenho::relogio:
    cairo_arc(cr, s / 2, s / 2, s * 0.42, 0, 2 * M_PI);
    cairo_move_to(cr, s / 2, s * 0.24);
    cairo_line_to(cr, s / 2, s / 2);
    cairo_line_to(cr, s * 0.68, s * 0.62);
    break;
  case Desenho::erro:
    cairo_arc(cr, s / 2, s / 2, s * 0.42, 0, 2 * M_PI);
    cairo_move_to(cr, s / 2, s * 0.28);
    cairo_line_to(cr, s / 2, s * 0.56);
    cairo_move_to(cr, s / 2, s * 0.72);
    cairo_line_to(cr, s / 2, s * 0.73);
    break;
  case Desenho::check: tracarCheck(cr, 0, s); break;
  case Desenho::duplo:
    tracarCheck(cr, -s * 0.12, s);
    tracarCheck(cr, s * 0.18, s);
    break;
  }
  cairo_stroke(cr);
  return TRUE;
}

GtkWidget* icone(Desenho d, int cor, int tamanho) {
  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_size_request(w, tamanho, tamanho);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
  g_object_set_data(G_OBJECT(w), "tique-desenho", GINT_TO_POINTER(int(d)));
  g_object_set_data(G_OBJECT(w), "tique-cor", GINT_TO_POINTER(cor));
  g_signal_connect(w, "draw", G_CALLBACK(desenhar), nullptr);
  return w;
}

struct Aparencia {
  Desenho desenho;
  int cor;
  int tamanho;
  const char* dica;
};

Aparencia aparencia(EstadoDoTique e) {
  switch (e) {
  case EstadoDoTique::enviando: return {Desenho::relogio, 0, 13, "Enviando…"};
  case EstadoDoTique::falhou: return {Desenho::erro, 1, 15, "Não foi. Toque para mandar de novo."};
  case EstadoDoTique::enviado: return {Desenho::check, 0, 15, "Enviada"};
  case EstadoDoTique::entregue: return {Desenho::duplo, 0, 15, "Entregue"};
  case EstadoDoTique::lida: return {Desenho::duplo, 2, 15, "Lida"};
  }
  return {Desenho::check, 0, 15, "Enviada"};
}

std::string doisDigitos(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

void rotuloComClasse(GtkWidget* caixa, const std::string& texto, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
}

GtkWidget* cabecalho(GtkWidget* icone, const char* texto) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(linha, 16);
  gtk_widget_set_margin_end(linha, 16);
  gtk_widget_set_margin_top(linha, 12);
  gtk_widget_set_margin_bottom(linha, 4);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(t(texto));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "heading");
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  return linha;
}

GtkWidget* linhaDaPessoa(const LeitorDaMensagem& p, std::int64_t quando) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("lido-por-" + p.id).c_str());
  gtk_widget_set_margin_start(linha, 16);
  gtk_widget_set_margin_end(linha, 16);
  gtk_widget_set_margin_top(linha, 4);
  gtk_widget_set_margin_bottom(linha, 4);
  gtk_box_pack_start(GTK_BOX(linha), FotoDaPessoa(p.nome, p.foto, p.id, 34), FALSE, FALSE, 0);
  GtkWidget* nome = gtk_label_new(p.nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
  const std::string hora = horaCurta(quando);
  if (!hora.empty()) {
    GtkWidget* h = gtk_label_new(hora.c_str());
    gtk_widget_set_name(h, "lido-por-hora");
    gtk_style_context_add_class(gtk_widget_get_style_context(h), "dim-label");
    gtk_box_pack_end(GTK_BOX(linha), h, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace tique_detalhe

const char* nomeDoTique(EstadoDoTique estado) {
  switch (estado) {
  case EstadoDoTique::enviando: return "enviando";
  case EstadoDoTique::falhou: return "falhou";
  case EstadoDoTique::enviado: return "enviado";
  case EstadoDoTique::entregue: return "entregue";
  case EstadoDoTique::lida: return "lida";
  }
  return "enviado";
}

EstadoDoTique tiqueDaMensagem(const nlohmann::json& leituras, std::int64_t ordem,
                              const std::vector<std::string>& outros) {
  using tique_detalhe::marca;
  if (outros.empty()) return EstadoDoTique::enviado;
  bool todosViram = true, todosReceberam = true;
  for (const auto& p : outros) {
    const bool viu = marca(leituras, p, "vista") >= ordem;
    todosViram = todosViram && viu;
    todosReceberam = todosReceberam && (viu || marca(leituras, p, "entregue") >= ordem);
  }
  if (todosViram) return EstadoDoTique::lida;
  if (todosReceberam) return EstadoDoTique::entregue;
  return EstadoDoTique::enviado;
}

std::string horaCurta(std::int64_t segundos) {
  if (segundos < 1) return {};
  std::time_t t = std::time_t(segundos);
  std::tm local{};
  localtime_r(&t, &local);
  return tique_detalhe::doisDigitos(local.tm_hour) + ":" + tique_detalhe::doisDigitos(local.tm_min);
}

GtkWidget* Tique(EstadoDoTique estado, std::function<void()> aoTocar) {
  using namespace tique_detalhe;
  const Aparencia a = aparencia(estado);
  const std::string chave = std::string("tique-") + nomeDoTique(estado);
  GtkWidget* img = icone(a.desenho, a.cor, a.tamanho);
  GtkWidget* todo = img;
  gtk_widget_set_name(img, chave.c_str());
  if (aoTocar) {
    todo = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(todo), GTK_RELIEF_NONE);
    gtk_style_context_add_class(gtk_widget_get_style_context(todo), "flat");
    gtk_widget_set_name(todo, (chave + "-toque").c_str());
    gtk_container_add(GTK_CONTAINER(todo), img);
    gtk::aoClicar(todo, std::move(aoTocar));
  }
  gtk_widget_set_tooltip_text(todo, t(a.dica));
  if (AtkObject* acc = gtk_widget_get_accessible(todo)) atk_object_set_name(acc, t(a.dica));
  gtk_widget_show_all(todo);
  return todo;
}

GtkWidget* ListaDoLidoPor(const std::vector<LeitorDaMensagem>& pessoas, const std::string& texto) {
  using namespace tique_detalhe;
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(lista, "equipe-lido-por");
  gtk_widget_set_valign(lista, GTK_ALIGN_START);

  GtkWidget* corpo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(corpo, "lido-por-texto");
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(corpo), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(corpo), 3);
  gtk_label_set_ellipsize(GTK_LABEL(corpo), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(corpo, 16);
  gtk_widget_set_margin_end(corpo, 16);
  gtk_widget_set_margin_top(corpo, 12);
  gtk_box_pack_start(GTK_BOX(lista), corpo, FALSE, FALSE, 0);

  GtkWidget* lidas = cabecalho(icone(Desenho::duplo, 2, 18), "Lida por");
  gtk_widget_set_name(lidas, "lido-por-lidas");
  gtk_box_pack_start(GTK_BOX(lista), lidas, FALSE, FALSE, 0);
  bool alguemLeu = false, entregues = false, pendentes = false;
  for (const auto& p : pessoas) {
    alguemLeu = alguemLeu || p.lidaEm > 0;
    entregues = entregues || (p.lidaEm <= 0 && p.entregueEm >= 1);
    pendentes = pendentes || (p.lidaEm <= 0 && p.entregueEm <= 0);
  }
  if (!alguemLeu) {
    GtkWidget* ninguem = gtk_label_new(t("Ninguém leu ainda."));
    gtk_widget_set_name(ninguem, "lido-por-ninguem");
    gtk_label_set_xalign(GTK_LABEL(ninguem), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(ninguem), "dim-label");
    gtk_widget_set_margin_start(ninguem, 44);
    gtk_widget_set_margin_bottom(ninguem, 4);
    gtk_box_pack_start(GTK_BOX(lista), ninguem, FALSE, FALSE, 0);
  }
  for (const auto& p : pessoas)
    if (p.lidaEm > 0) gtk_box_pack_start(GTK_BOX(lista), linhaDaPessoa(p, p.lidaEm), FALSE, FALSE, 0);
  if (entregues) {
    GtkWidget* h = cabecalho(icone(Desenho::duplo, 0, 18), "Entregue a");
    gtk_widget_set_name(h, "lido-por-entregues");
    gtk_box_pack_start(GTK_BOX(lista), h, FALSE, FALSE, 0);
    for (const auto& p : pessoas)
      if (p.lidaEm <= 0 && p.entregueEm >= 1)
        gtk_box_pack_start(GTK_BOX(lista), linhaDaPessoa(p, p.entregueEm), FALSE, FALSE, 0);
  }
  if (pendentes) {
    GtkWidget* h = cabecalho(icone(Desenho::check, 0, 18), "Ainda não recebeu");
    gtk_widget_set_name(h, "lido-por-pendentes");
    gtk_box_pack_start(GTK_BOX(lista), h, FALSE, FALSE, 0);
    for (const auto& p : pessoas)
      if (p.lidaEm <= 0 && p.entregueEm <= 0) gtk_box_pack_start(GTK_BOX(lista), linhaDaPessoa(p, 0), FALSE, FALSE, 0);
  }
  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(fim, -1, 8);
  gtk_box_pack_start(GTK_BOX(lista), fim, FALSE, FALSE, 0);
  gtk_widget_show_all(lista);
  return lista;
}

base::Tarefa<void> mostrarLidoPor(GtkWidget*, std::vector<LeitorDaMensagem> pessoas, std::string texto) {
  auto painel = largura::esperarPainelMostrado(
      [pessoas = std::move(pessoas), texto = std::move(texto)](std::function<void()>) {
        return ListaDoLidoPor(pessoas, texto);
      },
      {.rolarConteudo = true, .nome = "equipe-lido-por-painel"});
  co_await std::move(painel);
}

EstadoDoTique tiqueDoCompartilhado(const ChatCompartilhado& chat, const Message& mensagem) {
  return tiqueDoCompartilhado(chat.estadoDe(mensagem.conversationId), chat.chaveDaConta(), mensagem);
}

EstadoDoTique tiqueDoCompartilhado(const EstadoDaConversaDeTodos* estado, const std::string& eu,
                                   const Message& mensagem) {
  if (mensagem.status == "failed") return EstadoDoTique::falhou;
  const auto autor = mensagem.autor();
  if (!autor || autor->sid().empty()) return EstadoDoTique::enviando;
  const auto& mapa = autor->mapa();
  auto o = mapa.find("ordem");
  const std::int64_t ordem =
      o == mapa.end() || !o->is_number() ? 0
      : o->is_number_float()             ? std::int64_t(std::trunc(o->get<double>()))
                                         : o->get<std::int64_t>();
  if (!estado || ordem < 1) return EstadoDoTique::enviado;
  std::vector<std::string> outros;
  for (const auto& p : estado->pessoas()) {
    auto id = p.find("id");
    if (id == p.end()) continue;
    const std::string texto = id->is_string() ? id->get<std::string>() : id->is_null() ? "" : id->dump();
    if (texto != eu && texto != "ia") outros.push_back(texto);
  }
  nlohmann::json leituras = nlohmann::json::object();
  if (estado->leituras.is_object())
    for (auto it = estado->leituras.begin(); it != estado->leituras.end(); ++it)
      if (it->is_object()) leituras[it.key()] = *it;
  return tiqueDaMensagem(leituras, ordem, outros);
}

GtkWidget* TiqueCompartilhado(const Message& mensagem) {
  GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(lugar, "tique-compartilhado");
  gtk_widget_set_valign(lugar, GTK_ALIGN_CENTER);
  struct Vivo {
    GtkWidget* lugar;
    Message mensagem;
    EstadoDoTique estado;
    base::Ouvivel::Id ouvinte = 0;
    void mostrar(bool sempre) {
      const EstadoDoTique novo = tiqueDoCompartilhado(ChatCompartilhado::instance(), mensagem);
      if (!sempre && novo == estado) return;
      estado = novo;
      gtk::esvaziar(lugar);
      gtk_box_pack_start(GTK_BOX(lugar), Tique(novo), FALSE, FALSE, 0);
    }
  };
  auto* v = new Vivo{lugar, mensagem, EstadoDoTique::enviado};
  v->mostrar(true);
  v->ouvinte = ChatCompartilhado::instance().adicionarOuvinte([v] { v->mostrar(false); });
  g_object_set_data_full(G_OBJECT(lugar), "tique-compartilhado", v, [](gpointer d) {
    auto* vivo = static_cast<Vivo*>(d);
    ChatCompartilhado::instance().removerOuvinte(vivo->ouvinte);
    delete vivo;
  });
  return lugar;
}

} // namespace zerezi
