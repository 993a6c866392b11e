#include "mensagens/canais/chat_do_site_notificacoes.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::chat_do_site {

namespace chat_do_site_notificacoes_detalhe {

using nlohmann::json;

constexpr std::array<std::pair<const char*, const char*>, 3> kModos{{
    {"humano", "Só quando precisa de pessoa"},
    {"tudo", "Todas as mensagens"},
    {"nada", "Não notificar"},
}};
// Day 0 is Monday, as the service counts.
constexpr int kSalvar = 1;
constexpr int kAlturaMaxima = 520;
constexpr std::array<const char*, 7> kDias{"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"};

void seguir(GtkWidget* w, GtkWidget** onde) {
  *onde = w;
  if (w) g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(onde));
}

void largar(GtkWidget** onde) {
  if (*onde) g_object_remove_weak_pointer(G_OBJECT(*onde), reinterpret_cast<gpointer*>(onde));
  *onde = nullptr;
}

// What the opening routine and the dialog share while it is open.
struct Dialogo {
  std::string siteId;
  OpcoesDasNotificacoes opcoes;
  GtkWidget* contexto = nullptr; // weak
  GtkWidget* janela = nullptr;   // weak: the dialog
  GtkWidget* conteudo = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* horas = nullptr;    // shown while the quiet hours are on
  GtkWidget* erro = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* cancelar = nullptr;
  std::string modo = "humano";
  json silencio = json::object();
  GtkEntryBuffer* inicio = gtk_entry_buffer_new(nullptr, -1);
  GtkEntryBuffer* fim = gtk_entry_buffer_new(nullptr, -1);
  GtkEntryBuffer* fuso = gtk_entry_buffer_new(nullptr, -1);
  bool salvando = false;
  base::Ouvivel::Id ouvinte = 0;

  Dialogo(GtkWidget* c, std::string id, OpcoesDasNotificacoes o) : siteId(std::move(id)), opcoes(std::move(o)) {
    seguir(c, &contexto);
  }
  ~Dialogo() {
    if (opcoes.custodia && ouvinte) opcoes.custodia->removerOuvinte(ouvinte);
    largar(&contexto);
    largar(&janela);
    for (auto* b : {inicio, fim, fuso}) g_object_unref(b);
  }
  Dialogo(const Dialogo&) = delete;
  Dialogo& operator=(const Dialogo&) = delete;

  bool atual() const {
    if (!aindaNaTela(contexto)) return false;
    if (opcoes.sessao && !opcoes.sessao->atual()) return false;
    return !opcoes.aindaValido || opcoes.aindaValido();
  }
  bool aberto() const { return janela && !gtk_widget_in_destruction(janela); }
};

base::Tarefa<json> pedir(std::shared_ptr<Dialogo> d, std::string metodo, json corpo = nullptr) {
  if (!d->atual()) throw ErroDeEstadoMensagens(t("Não foi possível salvar"));
  std::string caminho = "/site/" + componenteDaUriMensagens(d->siteId) + "/notificacoes";
  if (d->opcoes.sessao) {
    auto naSessao = MensagensApi::executarNaSessao(
        *d->opcoes.sessao, [metodo, caminho, corpo] { return MensagensApi::pedir(metodo, caminho, corpo); });
    co_return co_await std::move(naSessao);
  }
  auto pedido = MensagensApi::pedir(std::move(metodo), std::move(caminho), std::move(corpo));
  co_return co_await std::move(pedido);
}

// The working copy: the defaults under whatever the service sent, so keys
// this dialog does not know go back untouched.
json silencioDe(const json& resposta) {
  json r = {{"ligado", false}, {"dias", {0, 1, 2, 3, 4, 5, 6}}, {"fuso", "America/Sao_Paulo"}};
  auto it = resposta.find("silencio");
  if (it != resposta.end() && it->is_object())
    for (const auto& [chave, valor] : it->items()) r[chave] = valor;
  return r;
}

bool ligado(const json& silencio) {
  auto it = silencio.find("ligado");
  return it != silencio.end() && it->is_boolean() && it->get<bool>();
}

bool temDia(const json& silencio, int dia) {
  auto it = silencio.find("dias");
  if (it == silencio.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [dia](const json& v) { return v.is_number() && v.get<double>() == dia; });
}

void marcarDia(json& silencio, int dia, bool marcado) {
  json& dias = silencio["dias"];
  if (!dias.is_array()) dias = json::array();
  json resto = json::array();
  for (const auto& v : dias)
    if (!(v.is_number() && v.get<double>() == dia)) resto.push_back(v);
  if (marcado) resto.push_back(dia);
  dias = std::move(resto);
}

void nomear(GtkWidget* w, const char* chave, const std::string& rotulo) {
  gtk_widget_set_name(w, chave);
  atk_object_set_name(gtk_widget_get_accessible(w), rotulo.c_str());
}

// A shown window does not grow by itself when its content does: the
// quiet hours' fields would open below its edge.
void ajustarAltura(Dialogo& d) {
  if (!d.rolagem || !d.conteudo) return;
  int minima = 0, natural = 0;
  const int largura = gtk_widget_get_allocated_width(d.rolagem);
  if (largura > 1) gtk_widget_get_preferred_height_for_width(d.conteudo, largura, &minima, &natural);
  else gtk_widget_get_preferred_height(d.conteudo, &minima, &natural);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(d.rolagem), std::min(natural, kAlturaMaxima));
  if (d.janela) gtk_window_resize(GTK_WINDOW(d.janela), std::max(1, gtk_widget_get_allocated_width(d.janela)), 1);
}

void pintarBotoes(Dialogo& d) {
  if (d.salvar) gtk_widget_set_sensitive(d.salvar, !d.salvando);
  if (d.cancelar) gtk_widget_set_sensitive(d.cancelar, !d.salvando);
}

void mostrarErro(Dialogo& d, const std::string& texto) {
  if (!d.erro) return;
  gtk::definirTexto(d.erro, texto);
  gtk_widget_set_visible(d.erro, !texto.empty());
}

GtkWidget* escolhaDoModo(const std::shared_ptr<Dialogo>& d) {
  GtkWidget* combo = gtk_combo_box_text_new();
  nomear(combo, "chat-site-notificacoes-modo", t("Quando notificar"));
  for (const auto& [valor, rotulo] : kModos) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), valor, t(rotulo));
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), d->modo.c_str());
  gtk_widget_set_hexpand(combo, TRUE);
  Dialogo* p = d.get();
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer dado) {
                     const gchar* id = gtk_combo_box_get_active_id(c);
                     static_cast<Dialogo*>(dado)->modo = (id && *id) ? id : "humano";
                   }),
                   p);
  return combo;
}

GtkWidget* linhaDoSilencio(const std::shared_ptr<Dialogo>& d) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  const std::string rotulo = t("Horário silencioso");
  GtkWidget* texto = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
  GtkWidget* sw = gtk_switch_new();
  nomear(sw, "chat-site-notificacoes-silencio", rotulo);
  gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(sw), ligado(d->silencio));
  gtk_box_pack_end(GTK_BOX(linha), sw, FALSE, FALSE, 0);
  g_signal_connect(sw, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer dado) {
                     auto* d = static_cast<Dialogo*>(dado);
                     const bool agora = gtk_switch_get_active(GTK_SWITCH(o));
                     d->silencio["ligado"] = agora;
                     if (d->horas) gtk_widget_set_visible(d->horas, agora);
                     ajustarAltura(*d);
                   }),
                   d.get());
  return linha;
}

GtkWidget* chipsDosDias(const std::shared_ptr<Dialogo>& d) {
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, "chat-site-notificacoes-dias");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 7);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 6);
  for (int dia = 0; dia < static_cast<int>(kDias.size()); ++dia) {
    const std::string rotulo = t(kDias[static_cast<std::size_t>(dia)]);
    GtkWidget* chip = gtk_toggle_button_new_with_label(rotulo.c_str());
    const std::string chave = "chat-site-notificacoes-dia-" + std::to_string(dia);
    nomear(chip, chave.c_str(), rotulo);
    estiloLocal(chip, "border-radius: 999px; padding: 2px 10px;");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), temDia(d->silencio, dia));
    g_object_set_data(G_OBJECT(chip), "chat-site-dia", GINT_TO_POINTER(dia));
    g_signal_connect(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer dado) {
                       marcarDia(static_cast<Dialogo*>(dado)->silencio,
                                 GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "chat-site-dia")),
                                 gtk_toggle_button_get_active(b));
                     }),
                     d.get());
    gtk_container_add(GTK_CONTAINER(fluxo), chip);
    // The keyboard goes straight from chip to chip.
    gtk_widget_set_can_focus(gtk_widget_get_parent(chip), FALSE);
  }
  return fluxo;
}

base::Tarefa<void> salvar(std::shared_ptr<Dialogo> d) {
  d->salvando = true;
  pintarBotoes(*d);
  mostrarErro(*d, {});
  // A dialog that stopped being valid sends nothing; the custody closes it.
  if (!d->atual()) co_return;
  json silencio = d->silencio;
  silencio["inicio"] = base::aparar(textoDe(d->inicio));
  silencio["fim"] = base::aparar(textoDe(d->fim));
  silencio["fuso"] = base::aparar(textoDe(d->fuso));
  try {
    auto pedido = pedir(d, "PATCH", json{{"modo", d->modo}, {"silencio", std::move(silencio)}});
    co_await std::move(pedido);
    if (d->aberto() && d->atual()) gtk_dialog_response(GTK_DIALOG(d->janela), GTK_RESPONSE_OK);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!d->aberto() || !d->atual()) co_return;
    mostrarErro(*d, textoDoErroDeMensagens(std::current_exception()));
    d->salvando = false;
    pintarBotoes(*d);
  }
}

GtkWidget* montar(const std::shared_ptr<Dialogo>& d) {
  const std::string titulo = t("Minhas notificações");
  GtkWidget* dialogo = canais::novoDialogoDoCanal(d->contexto, "chat-site-notificacoes", titulo, 440);
  atk_object_set_name(gtk_widget_get_accessible(dialogo), titulo.c_str());
  seguir(dialogo, &d->janela);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  d->rolagem = rolagem;
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), kAlturaMaxima);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  d->conteudo = coluna;
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  gtk_box_pack_start(GTK_BOX(coluna),
                     canais::textoDoDialogo(t("Esta escolha vale apenas para você, neste chat do site."),
                                            "chat-site-notificacoes-explicacao"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), escolhaDoModo(d), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDoSilencio(d), FALSE, FALSE, 0);

  d->horas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(d->horas),
                     campoDeTexto(d->inicio, "Silêncio começa (HH:MM)", {}, "chat-site-notificacoes-inicio"), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(d->horas),
                     campoDeTexto(d->fim, "Silêncio termina (HH:MM)", {}, "chat-site-notificacoes-fim"), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(d->horas), campoDeTexto(d->fuso, "Fuso horário", {}, "chat-site-notificacoes-fuso"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(d->horas), chipsDosDias(d), FALSE, FALSE, 0);
  gtk_widget_show_all(d->horas);
  gtk_widget_set_no_show_all(d->horas, TRUE);
  gtk_widget_set_visible(d->horas, ligado(d->silencio));
  gtk_box_pack_start(GTK_BOX(coluna), d->horas, FALSE, FALSE, 0);

  d->erro = canais::textoDoDialogo("", "chat-site-notificacoes-erro");
  estiloLocal(d->erro, "color: @error_color;");
  gtk_widget_set_no_show_all(d->erro, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), d->erro, FALSE, FALSE, 0);

  d->cancelar = canais::botaoDoDialogo(dialogo, t("Cancelar"), GTK_RESPONSE_CANCEL, "chat-site-notificacoes-cancelar");
  d->salvar = canais::botaoDoDialogo(dialogo, t("Salvar"), kSalvar, "chat-site-notificacoes-salvar", true);
  // Saving keeps the dialog open until the service has taken the choice:
  // its answer never reaches the wait for the dialog's end.
  g_signal_connect_data(dialogo, "response", G_CALLBACK(+[](GtkDialog* dialogo, int resposta, gpointer dado) {
                     if (resposta != kSalvar) return;
                     g_signal_stop_emission_by_name(dialogo, "response");
                     auto* fraco = static_cast<std::weak_ptr<Dialogo>*>(dado);
                     if (auto d = fraco->lock(); d && !d->salvando)
                       base::disparar(salvar(d), "salvar as notificações do chat do site");
                   }),
                   new std::weak_ptr<Dialogo>(d),
                   +[](gpointer dado, GClosure*) { delete static_cast<std::weak_ptr<Dialogo>*>(dado); },
                   GConnectFlags(0));
  // Closing the window is the same as "Cancelar", and waits like it.
  g_signal_connect(dialogo, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer dado) -> gboolean {
                     return static_cast<Dialogo*>(dado)->salvando;
                   }),
                   d.get());
  pintarBotoes(*d);
  return dialogo;
}

// Once the custody says the dialog is no longer wanted, it empties and
// closes after the current frame.
void vigiar(const std::shared_ptr<Dialogo>& d) {
  if (!d->opcoes.custodia) return;
  std::weak_ptr<Dialogo> fraco = d;
  d->ouvinte = d->opcoes.custodia->adicionarOuvinte([fraco] {
    auto d = fraco.lock();
    if (!d || d->atual() || !d->aberto()) return;
    if (d->conteudo) gtk_widget_hide(d->conteudo);
    g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer dado) -> gboolean {
      auto* f = static_cast<std::weak_ptr<Dialogo>*>(dado);
      if (auto d = f->lock(); d && d->aberto()) gtk_dialog_response(GTK_DIALOG(d->janela), GTK_RESPONSE_CANCEL);
      return G_SOURCE_REMOVE;
    }, new std::weak_ptr<Dialogo>(fraco), +[](gpointer dado) { delete static_cast<std::weak_ptr<Dialogo>*>(dado); });
  });
}

} // namespace chat_do_site_notificacoes_detalhe

base::Tarefa<void> abrirNotificacoesDoChatSite(GtkWidget* contexto, std::string siteId) {
  auto abrir = abrirNotificacoesDoChatSite(contexto, std::move(siteId), OpcoesDasNotificacoes{});
  co_await std::move(abrir);
}

base::Tarefa<void> abrirNotificacoesDoChatSite(GtkWidget* contexto, std::string siteId,
                                               OpcoesDasNotificacoes opcoes) {
  using namespace chat_do_site_notificacoes_detalhe;
  auto d = std::make_shared<Dialogo>(contexto, std::move(siteId), std::move(opcoes));
  GtkWidget* dialogo = nullptr;
  try {
    auto ler = pedir(d, "GET");
    const json resposta = co_await std::move(ler);
    if (!d->atual()) co_return;
    d->modo = base::campo::texto(resposta, "modo", "humano");
    d->silencio = silencioDe(resposta);
    const std::string inicio = base::campo::formaDeTexto(d->silencio, "inicio");
    const std::string fim = base::campo::formaDeTexto(d->silencio, "fim");
    gtk_entry_buffer_set_text(d->inicio, inicio.empty() ? "22:00" : inicio.c_str(), -1);
    gtk_entry_buffer_set_text(d->fim, fim.empty() ? "08:00" : fim.c_str(), -1);
    gtk_entry_buffer_set_text(d->fuso, base::campo::formaDeTexto(d->silencio, "fuso").c_str(), -1);
    d->salvando = false;
    dialogo = montar(d);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (d->atual()) visual_mensagens::avisarMensagens(d->contexto, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  vigiar(d);
  dialogos::AguardaResposta espera(dialogo, std::nullopt);
  // The dialog shows when the wait begins; the opened signal follows it.
  g_signal_connect_swapped(dialogo, "map", G_CALLBACK(+[](gpointer dado) {
                             auto* d = static_cast<Dialogo*>(dado);
                             if (auto f = std::exchange(d->opcoes.aoAbrir, {}); f && d->atual()) f();
                           }),
                           d.get());
  co_await espera;
}

} // namespace zerezi::chat_do_site
