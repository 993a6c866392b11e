#include "ui/mensagem/estado_da_resposta.hpp"

#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

ForjaNaResposta forjaDoRaciocinio(std::string_view r) {
  if (r.find("Criando o video") != std::string_view::npos) return ForjaNaResposta::video;
  if (r.find("Gerando o modelo 3d") != std::string_view::npos) return ForjaNaResposta::modelo3d;
  if (r.find("Gerando o pdf") != std::string_view::npos) return ForjaNaResposta::documento;
  if (r.find("Editando a imagem") != std::string_view::npos) return ForjaNaResposta::imagemEditada;
  if (r.find("Gerando a imagem") != std::string_view::npos) return ForjaNaResposta::imagem;
  return ForjaNaResposta::nada;
}

std::string passoVivoDoRaciocinio(std::string_view r) {
  std::string ultima;
  std::size_t pos = 0;
  while (pos <= r.size()) {
    std::size_t fim = r.find('\n', pos);
    if (fim == std::string_view::npos) fim = r.size();
    std::string l = base::aparar(r.substr(pos, fim - pos));
    if (!l.empty()) ultima = std::move(l);
    pos = fim + 1;
  }
  if (ultima.empty() || base::comprimentoUtf16(ultima) > 160) return {};
  if (g_utf8_get_char_validated(ultima.c_str(), gssize(ultima.size())) <= 0x2000) return {};
  return ultima;
}

std::string fraseDoEstado(const EntradasDoEstado& e, long long s) {
  if (!e.passo.empty()) return e.passo;
  if (e.buscando) return "procurando na internet";
  if (!e.semTexto) return "digitando";
  if (!e.comRaciocinio) return s < 4 ? "lendo sua mensagem" : "pensando";
  return s < 12 ? "pensando" : s < 30 ? "pensando com calma" : "terminando de pensar";
}

std::string relogioDoEstado(long long s) {
  if (s < 60) return std::to_string(s) + "s";
  char b[32];
  g_snprintf(b, sizeof b, "%lldmin %02llds", s / 60, s % 60);
  return b;
}

namespace {

struct Estado {
  EntradasDoEstado e;
  gint64 inicio = 0;
  guint temporizador = 0;
  GtkWidget* frase = nullptr;
  GtkWidget* relogio = nullptr;

  ~Estado() {
    if (temporizador) g_source_remove(temporizador);
  }
};

void desenhar(Estado& st) {
  const long long s = (g_get_monotonic_time() - st.inicio) / G_USEC_PER_SEC;
  std::string f = fraseDoEstado(st.e, s);
  if (st.e.passo.empty()) f += "...";
  gtk_label_set_text(GTK_LABEL(st.frase), f.c_str());
  gtk_label_set_text(GTK_LABEL(st.relogio), relogioDoEstado(s).c_str());
  gtk_widget_set_visible(st.relogio, s > 2);
}

} // namespace

GtkWidget* EstadoDaResposta(const EntradasDoEstado& entradas) {
  instalarEstiloDaMensagem();
  auto* st = new Estado;
  st->e = entradas;
  st->inicio = g_get_monotonic_time();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "estado-da-resposta");
  st->frase = gtk_label_new("");
  gtk_widget_set_name(st->frase, "frase-do-estado");
  gtk_label_set_ellipsize(GTK_LABEL(st->frase), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(st->frase), 0);
  adicionarClasse(st->frase, "frase-do-estado");
  st->relogio = gtk_label_new("");
  gtk_widget_set_name(st->relogio, "relogio-do-estado");
  adicionarClasse(st->relogio, "relogio-do-estado");
  gtk_box_pack_start(GTK_BOX(linha), st->frase, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), st->relogio, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(linha), "estado", st, [](gpointer d) { delete static_cast<Estado*>(d); });
  st->temporizador = g_timeout_add_seconds(1, [](gpointer d) -> gboolean {
    desenhar(*static_cast<Estado*>(d));
    return G_SOURCE_CONTINUE;
  }, st);
  g_signal_connect(linha, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* st = static_cast<Estado*>(g_object_get_data(G_OBJECT(w), "estado"));
                     if (st && st->temporizador) {
                       g_source_remove(st->temporizador);
                       st->temporizador = 0;
                     }
                   }),
                   nullptr);
  gtk_widget_show_all(linha);
  desenhar(*st);
  return linha;
}

void atualizarEstadoDaResposta(GtkWidget* estado, const EntradasDoEstado& entradas) {
  auto* st = static_cast<Estado*>(g_object_get_data(G_OBJECT(estado), "estado"));
  if (!st) return;
  const bool mudou = st->e.semTexto != entradas.semTexto || st->e.buscando != entradas.buscando ||
                     st->e.passo != entradas.passo || st->e.comRaciocinio != entradas.comRaciocinio;
  st->e = entradas;
  if (mudou) desenhar(*st);
}

} // namespace zerezi
