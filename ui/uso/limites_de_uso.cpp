#include "ui/uso/limites_de_uso.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/chat/compositor/uso_do_chat.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/pecas/faixas_de_informacao.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace u = uso_do_chat;
using uso_tela::linhaSimples;
using uso_tela::rotulo;

namespace uso_tela {

GtkWidget* rotulo(const std::string& texto, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* linhaSimples(const std::string& nome, const std::string& valor, const char* id) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (id) gtk_widget_set_name(linha, id);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(nome), TRUE, TRUE, 0);
  GtkWidget* v = rotulo(valor);
  gtk_widget_set_name(v, "valor");
  gtk_box_pack_end(GTK_BOX(linha), v, FALSE, FALSE, 0);
  return linha;
}

std::string reais(std::int64_t centavos) {
  const unsigned long long absoluto =
      centavos < 0 ? static_cast<unsigned long long>(-(centavos + 1)) + 1 : static_cast<unsigned long long>(centavos);
  char s[48];
  std::snprintf(s, sizeof s, "%sR$ %llu,%02llu", centavos < 0 ? "-" : "", absoluto / 100, absoluto % 100);
  return s;
}

} // namespace uso_tela

namespace {

// One usage row: label, value, a bar and when it resets.
GtkWidget* faixa(const std::string& nome, const std::string& valor, double fracao, std::uint32_t cor,
                 const std::optional<std::string>& reinicia, const char* id) {
  return BarraDeUso::criar({.rotulo = nome, .valor = valor, .fracao = fracao, .cor = cor, .reinicia = reinicia, .nome = id});
}

// A figure the provider holds, not the system: an empty bar and a dimmed value.
GtkWidget* semMedida(const std::string& nome, const std::string& valor) {
  return BarraDeUso::criar({.rotulo = nome, .valor = valor, .cor = 0xFF808080, .semMedida = true});
}

void abrirNosAjustes(AppState& estado, const std::string& tela) {
  Navegador* n = Navegador::raiz();
  if (!n) return;
  abrirTela(
      tela, [&estado, tela] { return tela == "creditos" ? TelaDeCreditos(estado) : TelaDeUso(estado); }, *n,
      DestinoDoTrilho::ajustes);
}

const nlohmann::json* membro(const nlohmann::json* mapa, const char* chave) {
  if (!mapa || !mapa->is_object()) return nullptr;
  auto it = mapa->find(chave);
  return it == mapa->end() ? nullptr : &*it;
}

GtkWidget* bloco(const EntradasDosLimites& e, u::SituacaoDosLimites situacao) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  const nlohmann::json* uso = e.uso;
  switch (u::blocoDeLimites(situacao, uso)) {
  case u::BlocoDeLimites::viaApi:
    gtk_widget_set_name(b, "limites-via-api");
    gtk_box_pack_start(GTK_BOX(b), semMedida(t("Contexto"), t("Não informado")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(b), semMedida(t("Uso do período"), t("No provedor")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(b), semMedida(t("Cobrança"), t("No provedor")), FALSE, FALSE, 0);
    break;
  case u::BlocoDeLimites::carregando: {
    gtk_widget_set_name(b, "limites-carregando");
    GtkWidget* s = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(s));
    gtk_box_pack_start(GTK_BOX(b), s, FALSE, FALSE, 0);
    break;
  }
  case u::BlocoDeLimites::administrador: {
    gtk_widget_set_name(b, "limites-administrador");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(t("Acesso administrativo sem contador ativo.")), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(b), linha, FALSE, FALSE, 0);
    for (const char* nome : {"Respostas de hoje", "Tokens de hoje", "Últimos 7 dias"})
      gtk_box_pack_start(GTK_BOX(b), linhaSimples(t(nome), t("Livre")), FALSE, FALSE, 0);
    break;
  }
  case u::BlocoDeLimites::semConta:
    gtk_widget_set_name(b, "limites-sem-conta");
    gtk_box_pack_start(GTK_BOX(b), rotulo(t("Entre na sua conta para acompanhar a cota do plano.")), FALSE, FALSE, 0);
    break;
  case u::BlocoDeLimites::ilimitado:
    gtk_widget_set_name(b, "limites-ilimitado");
    gtk_box_pack_start(GTK_BOX(b), rotulo(std::string("∞  ") + t("Seu plano não tem teto diário.")), FALSE, FALSE, 0);
    break;
  case u::BlocoDeLimites::faixas: {
    gtk_widget_set_name(b, "limites-do-plano");
    const nlohmann::json* hoje = membro(uso, "hoje");
    const nlohmann::json* semana = membro(uso, "semana");
    const auto reinicia = u::reiniciaEm(uso);
    auto de = [](std::int64_t a, std::int64_t l) { return std::to_string(a) + " / " + std::to_string(l); };
    const auto respostas = u::numero(hoje, "respostas"), limite = u::numero(hoje, "limite");
    const auto tokens = u::numero(hoje, "tokens"), limiteTokens = u::numero(hoje, "limite_tokens");
    const auto naSemana = u::numero(semana, "respostas"), limiteDaSemana = u::numero(semana, "limite");
    gtk_box_pack_start(GTK_BOX(b),
                       faixa(t("Respostas de hoje"), de(respostas, limite), u::fracao(respostas, limite), 0xFF2563EB,
                             reinicia, "faixa-respostas"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(b),
                       faixa(t("Tokens de hoje"), de(tokens, limiteTokens), u::fracao(tokens, limiteTokens),
                             0xFF16A34A, reinicia, "faixa-tokens"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(b),
                       faixa(t("Últimos 7 dias"), de(naSemana, limiteDaSemana), u::fracao(naSemana, limiteDaSemana),
                             0xFF9CA3AF, std::nullopt, "faixa-semana"),
                       FALSE, FALSE, 0);
    break;
  }
  }
  return b;
}

GtkWidget* linhaDeCredito(AppState& estado, const EntradasDosLimites& e, bool admin) {
  const nlohmann::json* uso = e.uso;
  const std::int64_t saldo = u::numero(membro(uso, "creditos"), "saldo_centavos");
  const nlohmann::json* ilimitado = membro(uso, "ilimitado");
  const bool jaLivre = admin || (ilimitado && ilimitado->is_boolean() && ilimitado->get<bool>());
  const bool noFim = u::cotaNoFim(membro(uso, "hoje"), jaLivre);

  GtkWidget* linha = gtk_button_new();
  gtk_widget_set_name(linha, "linha-de-credito");
  gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), rotulo(t("Créditos")), TRUE, TRUE, 0);
  GtkWidget* valor = rotulo(admin ? std::string(t("Não utilizado")) : uso_tela::reais(saldo));
  gtk_widget_set_name(valor, "saldo");
  if (!admin && saldo < 0) gtk_style_context_add_class(gtk_widget_get_style_context(valor), "error");
  gtk_box_pack_end(GTK_BOX(topo), valor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), topo, FALSE, FALSE, 0);
  GtkWidget* dica = rotulo(noFim ? t("A cota de hoje está no fim: os créditos cobrem o que passar dela.")
                                 : t("Os créditos cobrem o uso além da cota do plano."),
                           "dim-label");
  gtk_widget_set_name(dica, noFim ? "cota-no-fim" : "dica-de-credito");
  gtk_box_pack_start(GTK_BOX(conteudo), dica, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(linha), conteudo);
  if (e.comLinks) {
    auto antes = e.antesDeAbrir;
    gtk::aoClicar(linha, [&estado, antes] {
      if (antes) antes();
      abrirNosAjustes(estado, "creditos");
    });
  }
  return linha;
}

} // namespace

GtkWidget* LimitesDeUso(AppState& estado, const EntradasDosLimites& e) {
  const bool gerenciado = provedoresEMotores(estado).usoGerenciadoPeloZerezi();
  const bool admin = gerenciado && sincronizacaoDaConta(estado).souAdmin();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "limites-de-uso");
  std::string titulo;
  if (!gerenciado) {
    titulo = std::string(t("Uso e limites")) + " · " + t("Via API");
  } else if (admin) {
    titulo = std::string(t("Limites de uso do plano")) + " · " + t("Administrador");
  } else {
    titulo = t("Limites de uso do plano");
  }
  GtkWidget* tl = rotulo(titulo, "dim-label");
  gtk_widget_set_name(tl, "titulo-dos-limites");
  gtk_box_pack_start(GTK_BOX(caixa), tl, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), bloco(e, {.gerenciado = gerenciado, .carregando = e.carregando, .admin = admin}),
                     FALSE, FALSE, 0);
  if (!gerenciado) return caixa;

  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linhaDeCredito(estado, e, admin), FALSE, FALSE, 0);
  if (e.comLinks) {
    GtkWidget* detalhe = gtk_button_new_with_label(t("Ver detalhamento"));
    gtk_widget_set_name(detalhe, "ver-detalhamento");
    gtk_button_set_relief(GTK_BUTTON(detalhe), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(detalhe),
                         gtk_image_new_from_icon_name("document-open-symbolic", GTK_ICON_SIZE_MENU));
    gtk_button_set_image_position(GTK_BUTTON(detalhe), GTK_POS_RIGHT);
    gtk_button_set_always_show_image(GTK_BUTTON(detalhe), TRUE);
    gtk_widget_set_halign(detalhe, GTK_ALIGN_START);
    gtk_widget_set_sensitive(detalhe, sincronizacaoDaConta(estado).syncProvider() != nullptr);
    auto antes = e.antesDeAbrir;
    gtk::aoClicar(detalhe, [&estado, antes] {
      if (antes) antes();
      abrirNosAjustes(estado, "ajustes-uso");
    });
    gtk_box_pack_start(GTK_BOX(caixa), detalhe, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* TelaDeUso(AppState& estado) { return UsoPage::criar(estado); }

// The credits page is registered by its own room at start-up.
GtkWidget* TelaDeCreditos(AppState& estado) {
  if (GtkWidget* pagina = PaginasDosAjustes::criar("creditos", estado, false)) return pagina;
  return gtk_label_new(t("Créditos"));
}

} // namespace zerezi
