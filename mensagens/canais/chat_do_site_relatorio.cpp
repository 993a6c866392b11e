#include "mensagens/canais/chat_do_site_relatorio.hpp"

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace chat_do_site_relatorio_detalhe {

using nlohmann::json;

constexpr std::array<std::pair<const char*, const char*>, 11> kFiguras{{
    {"conversas", "Conversas"},
    {"visitantes", "Visitantes"},
    {"resolvidas_ia", "Resolvidas pela IA"},
    {"resolvidas_humano", "Resolvidas por pessoas"},
    {"primeira_resposta_s", "Primeira resposta (segundos)"},
    {"resolucao_s", "Resolução (segundos)"},
    {"satisfacao", "Satisfação (1 a 5)"},
    {"avaliacoes", "Avaliações"},
    {"leads", "Leads capturados"},
    {"mensagens", "Mensagens"},
    {"passagens", "Passagens para pessoa"},
}};
constexpr std::array<std::pair<const char*, const char*>, 3> kRepartos{{
    {"por_setor", "Por setor"},
    {"por_pagina", "Por página"},
    {"por_hora", "Por hora"},
}};
constexpr std::array<int, 3> kPeriodos{7, 30, 90};

struct Relatorio {
  AppState* estado = nullptr;
  std::string id;
  std::string nome;
  int periodo = 30;
  bool comparar = true;
  bool carregando = false;
  std::optional<json> resposta;
  std::optional<std::string> erro;
  GtkEntryBuffer* desde = gtk_entry_buffer_new(nullptr, -1);
  GtkEntryBuffer* ate = gtk_entry_buffer_new(nullptr, -1);
  std::uint64_t cargas = 0;

  bool aberto = true; // false once the page is gone
  bool pintando = false;
  GtkWidget* raiz = nullptr;
  std::array<GtkWidget*, 3> chips{};
  GtkWidget* aplicar = nullptr;
  GtkWidget* exportar = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* erroRotulo = nullptr;
  GtkWidget* numeros = nullptr; // the figures and breakdowns, redrawn with each answer

  ~Relatorio() {
    g_object_unref(desde);
    g_object_unref(ate);
  }
};

using Ptr = std::shared_ptr<Relatorio>;

std::string caminhoDoRelatorio(const Relatorio& r) {
  return "/site/" + componenteDaUriMensagens(r.id) + "/analytics";
}

Consulta consulta(const Relatorio& r) {
  return chat_do_site::consultaDoRelatorio(r.periodo, r.comparar, chat_do_site::textoDe(r.desde),
                                           chat_do_site::textoDe(r.ate));
}

// A value as the service sent it; "—" when there is none.
std::string valorDe(const json* mapa, const char* chave) {
  if (!mapa || !mapa->is_object()) return "—";
  const json* v = base::campo::membro(*mapa, chave);
  return v ? base::campo::comoTexto(*v) : "—";
}

const json* mapaDe(const std::optional<json>& resposta, const char* chave) {
  if (!resposta || !resposta->is_object()) return nullptr;
  const json* m = base::campo::membro(*resposta, chave);
  return m && m->is_object() ? m : nullptr;
}

GtkWidget* rotulo(const std::string& texto, const char* nome, float x = 0) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), x);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

// A row: the label at the start, the value at the end, and under them the
// previous period's when comparing.
GtkWidget* linhaDaFigura(const Relatorio& r, const char* chave, const char* titulo) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(linha, ("chat-site-relatorio-" + std::string(chave)).c_str());
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  const std::string nome = t(titulo);
  const std::string valor = valorDe(mapaDe(r.resposta, "atual"), chave);
  gtk_box_pack_start(GTK_BOX(topo), rotulo(nome, "chat-site-relatorio-rotulo"), TRUE, TRUE, 0);
  GtkWidget* v = rotulo(valor, "chat-site-relatorio-valor", 1);
  estiloLocal(v, "font-weight: 700;");
  gtk_box_pack_end(GTK_BOX(topo), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), topo, FALSE, FALSE, 0);
  std::string acessivel = nome + ": " + valor;
  if (r.comparar) {
    const std::string anterior =
        std::string(t("Período anterior")) + ": " + valorDe(mapaDe(r.resposta, "anterior"), chave);
    GtkWidget* a = rotulo(anterior, "chat-site-relatorio-anterior");
    gtk_style_context_add_class(gtk_widget_get_style_context(a), "dim-label");
    gtk_box_pack_start(GTK_BOX(linha), a, FALSE, FALSE, 0);
    acessivel += ". " + anterior;
  }
  atk_object_set_name(gtk_widget_get_accessible(linha), acessivel.c_str());
  return linha;
}

std::string primeiroDe(const json& item, std::initializer_list<const char*> chaves, const char* padrao) {
  for (const char* c : chaves)
    if (const json* v = base::campo::membro(item, c)) return base::campo::comoTexto(*v);
  return padrao;
}

GtkWidget* reparto(const Relatorio& r, const char* chave, const char* titulo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, ("chat-site-relatorio-" + std::string(chave)).c_str());
  gtk_box_pack_start(GTK_BOX(caixa), chat_do_site::secao(t(titulo)), FALSE, FALSE, 0);
  const json* lista = r.resposta && r.resposta->is_object() ? base::campo::membro(*r.resposta, chave) : nullptr;
  if (!lista || !lista->is_array()) return caixa;
  for (const auto& item : *lista) {
    if (!item.is_object()) continue;
    const std::string nome = primeiroDe(item, {"nome", "setor", "departamento", "pagina", "hora", "id"}, "");
    const std::string total = primeiroDe(item, {"conversas", "total"}, "0");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_name(linha, "chat-site-relatorio-item");
    atk_object_set_name(gtk_widget_get_accessible(linha), (nome + ": " + total).c_str());
    gtk_box_pack_start(GTK_BOX(linha), rotulo(nome, "chat-site-relatorio-item-nome"), TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), rotulo(total, "chat-site-relatorio-item-total", 1), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  }
  return caixa;
}

void pintar(Relatorio& r) {
  if (!r.aberto) return;
  r.pintando = true;
  for (std::size_t i = 0; i < kPeriodos.size(); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(r.chips[i]), kPeriodos[i] == r.periodo);
  r.pintando = false;
  gtk_widget_set_sensitive(r.aplicar, !r.carregando);
  gtk_widget_set_sensitive(r.exportar, !r.carregando);
  gtk_widget_set_visible(r.progresso, r.carregando);
  gtk::definirTexto(r.erroRotulo, r.erro.value_or(""));
  gtk_widget_set_visible(r.erroRotulo, r.erro.has_value());
  gtk::esvaziar(r.numeros);
  for (const auto& [chave, titulo] : kFiguras)
    gtk_box_pack_start(GTK_BOX(r.numeros), linhaDaFigura(r, chave, titulo), FALSE, FALSE, 0);
  for (const auto& [chave, titulo] : kRepartos)
    gtk_box_pack_start(GTK_BOX(r.numeros), reparto(r, chave, titulo), FALSE, FALSE, 0);
  gtk_widget_show_all(r.numeros);
}

base::Tarefa<void> carregar(Ptr r) {
  // Only the newest load may change the page: a chip chosen while another
  // load runs must not have its figures replaced by the older answer.
  const std::uint64_t minha = ++r->cargas;
  auto valeAinda = [&r, minha] { return r->aberto && r->cargas == minha; };
  r->carregando = true;
  r->erro.reset();
  pintar(*r);
  try {
    auto pedido = MensagensApi::pedir("GET", caminhoDoRelatorio(*r), nullptr, MensagensApi::prazoPadrao, consulta(*r));
    json resposta = co_await std::move(pedido);
    if (valeAinda()) r->resposta = std::move(resposta);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (valeAinda()) r->erro = textoDoErroDeMensagens(std::current_exception());
  }
  if (!valeAinda()) co_return;
  r->carregando = false;
  pintar(*r);
}

base::Tarefa<void> exportar(Ptr r) {
  try {
    Consulta q = consulta(*r);
    q["csv"] = "1";
    auto pedido = MensagensApi::pedir("GET", caminhoDoRelatorio(*r), nullptr, MensagensApi::prazoPadrao, std::move(q));
    const json resposta = co_await std::move(pedido);
    if (!r->aberto) co_return;
    // Lives until the save dialog has copied it or was cancelled.
    chat_do_site::ArquivoDoRelatorio arquivo(r->id, base::campo::texto(resposta, "csv"));
    if (!r->aberto) co_return;
    auto salvar = baixarArquivo(*r->estado, r->raiz, arquivo.caminho(), "text/csv", arquivo.nome());
    co_await std::move(salvar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (r->aberto) visual_mensagens::avisarMensagens(r->raiz, textoDoErroDeMensagens(std::current_exception()));
  }
}

void carregarAgora(const Ptr& r) { base::disparar(carregar(r), "carregar o relatório do chat do site"); }

GtkWidget* botao(const char* nome, const char* icone, const std::string& texto) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  return b;
}

GtkWidget* cabecalho(const Relatorio&) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  g_object_set(linha, "margin", 8, nullptr);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "chat-site-relatorio-voltar", t("Voltar"));
  gtk::aoClicar(voltar, [] {
    if (Navegador* n = Navegador::raiz()) n->desempilhar();
  });
  gtk_box_pack_start(GTK_BOX(linha), voltar, FALSE, FALSE, 0);
  GtkWidget* titulo = rotulo(t("Relatório do site"), "chat-site-relatorio-titulo");
  estiloLocal(titulo, "font-weight: 700; font-size: 1.15em;");
  gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
  return linha;
}

GtkWidget* periodos(const Ptr& r) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GSList* grupo = nullptr;
  const std::string modelo = t("{n} dias");
  for (std::size_t i = 0; i < kPeriodos.size(); ++i) {
    const std::string n = std::to_string(kPeriodos[i]);
    std::string texto = modelo;
    if (auto p = texto.find("{n}"); p != std::string::npos) texto.replace(p, 3, n);
    GtkWidget* chip = gtk_radio_button_new_with_label(grupo, texto.c_str());
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(chip));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(chip), FALSE);
    gtk_widget_set_name(chip, ("chat-site-relatorio-dias-" + n).c_str());
    atk_object_set_name(gtk_widget_get_accessible(chip), texto.c_str());
    estiloLocal(chip, "border-radius: 999px; padding: 2px 12px;");
    g_object_set_data(G_OBJECT(chip), "chat-site-periodo", GINT_TO_POINTER(kPeriodos[i]));
    r->chips[i] = chip;
    g_signal_connect_data(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer dado) {
                       auto& r = *static_cast<Ptr*>(dado);
                       if (r->pintando || !gtk_toggle_button_get_active(b)) return;
                       r->periodo = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "chat-site-periodo"));
                       gtk_entry_buffer_set_text(r->desde, "", -1);
                       gtk_entry_buffer_set_text(r->ate, "", -1);
                       carregarAgora(r);
                     }),
                     new Ptr(r), +[](gpointer dado, GClosure*) { delete static_cast<Ptr*>(dado); }, GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace chat_do_site_relatorio_detalhe

namespace chat_do_site {

std::map<std::string, std::string> consultaDoRelatorio(int dias, bool comparar, const std::string& desde,
                                                       const std::string& ate) {
  std::map<std::string, std::string> q{{"dias", std::to_string(dias)}, {"comparar", comparar ? "1" : "0"}};
  if (std::string d = base::aparar(desde); !d.empty()) q["desde"] = std::move(d);
  if (std::string a = base::aparar(ate); !a.empty()) q["ate"] = std::move(a);
  return q;
}

ArquivoDoRelatorio::ArquivoDoRelatorio(const std::string& chatId, const std::string& conteudo)
    // The id comes from the service; in a file name it must stay one name.
    : ArquivoParaSalvar("zerezi-sitechat", "zerezi-sitechat-" + umNomeSoDeArquivo(chatId) + ".csv", conteudo) {}

} // namespace chat_do_site

GtkWidget* RelatorioDoChatSite(const nlohmann::json& chat) { return RelatorioDoChatSite(chat, AppState::instance()); }

GtkWidget* RelatorioDoChatSite(const nlohmann::json& chat, AppState& estado) {
  using namespace chat_do_site_relatorio_detalhe;
  auto r = std::make_shared<Relatorio>();
  r->estado = &estado;
  r->id = base::campo::formaDeTexto(chat, "id");
  r->nome = base::campo::formaDeTexto(chat, "nome");

  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "chat-site-relatorio");
  atk_object_set_name(gtk_widget_get_accessible(pagina), t("Relatório do site"));
  r->raiz = pagina;
  gtk_box_pack_start(GTK_BOX(pagina), cabecalho(*r), FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  g_object_set(coluna, "margin", 16, nullptr);
  GtkWidget* nome = rotulo(r->nome, "chat-site-relatorio-nome");
  estiloLocal(nome, "font-weight: 700; font-size: 1.3em;");
  gtk_box_pack_start(GTK_BOX(coluna), nome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), periodos(r), FALSE, FALSE, 0);

  GtkWidget* datas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_set_homogeneous(GTK_BOX(datas), TRUE);
  gtk_box_pack_start(GTK_BOX(datas), chat_do_site::campoDeTexto(r->desde, "Desde (AAAA-MM-DD)", {}, "chat-site-relatorio-desde"),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(datas), chat_do_site::campoDeTexto(r->ate, "Até (AAAA-MM-DD)", {}, "chat-site-relatorio-ate"),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), datas, FALSE, FALSE, 0);

  GtkWidget* comparar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  const std::string textoComparar = t("Comparar com período anterior");
  gtk_box_pack_start(GTK_BOX(comparar), rotulo(textoComparar, nullptr), TRUE, TRUE, 0);
  GtkWidget* sw = gtk_switch_new();
  gtk_widget_set_name(sw, "chat-site-relatorio-comparar");
  atk_object_set_name(gtk_widget_get_accessible(sw), textoComparar.c_str());
  gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(sw), r->comparar);
  g_signal_connect_data(sw, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer dado) {
                          auto& r = *static_cast<Ptr*>(dado);
                          r->comparar = gtk_switch_get_active(GTK_SWITCH(o));
                          carregarAgora(r);
                        }),
                        new Ptr(r), +[](gpointer dado, GClosure*) { delete static_cast<Ptr*>(dado); }, GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(comparar), sw, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), comparar, FALSE, FALSE, 0);

  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  r->aplicar = botao("chat-site-relatorio-aplicar", "view-refresh-symbolic", t("Aplicar período"));
  r->exportar = botao("chat-site-relatorio-exportar", "document-save-symbolic", t("Exportar CSV"));
  std::weak_ptr<Relatorio> fraco = r;
  gtk::aoClicar(r->aplicar, [fraco] {
    if (auto r = fraco.lock()) carregarAgora(r);
  });
  gtk::aoClicar(r->exportar, [fraco] {
    if (auto r = fraco.lock()) base::disparar(exportar(r), "exportar o relatório do chat do site");
  });
  gtk_box_pack_start(GTK_BOX(acoes), r->aplicar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(acoes), r->exportar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), acoes, FALSE, FALSE, 0);

  r->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(r->progresso, "chat-site-relatorio-progresso");
  // It moves only while shown.
  gtk_widget_add_tick_callback(r->progresso, +[](GtkWidget* barra, GdkFrameClock* relogio, gpointer) -> gboolean {
    const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
    auto* ultimo = static_cast<gint64*>(g_object_get_data(G_OBJECT(barra), "chat-site-pulso"));
    if (!ultimo) {
      ultimo = g_new0(gint64, 1);
      g_object_set_data_full(G_OBJECT(barra), "chat-site-pulso", ultimo, g_free);
    }
    if (agora - *ultimo >= 100000) {
      *ultimo = agora;
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    }
    return G_SOURCE_CONTINUE;
  }, nullptr, nullptr);
  gtk_widget_set_no_show_all(r->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), r->progresso, FALSE, FALSE, 0);
  r->erroRotulo = rotulo("", "chat-site-relatorio-erro");
  estiloLocal(r->erroRotulo, "color: @error_color;");
  gtk_widget_set_no_show_all(r->erroRotulo, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), r->erroRotulo, FALSE, FALSE, 0);

  r->numeros = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(coluna), r->numeros, FALSE, FALSE, 0);
  GtkWidget* nota = rotulo(t("Apenas contagens e tempos. O relatório não exporta texto das conversas."),
                           "chat-site-relatorio-nota");
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  g_object_set(nota, "margin-top", 12, nullptr);
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, 900));
  gtk_box_pack_start(GTK_BOX(pagina), rolagem, TRUE, TRUE, 0);

  // Work still running keeps the state, but no longer touches the page once
  // it is gone (a save dialog may hold the page past its destruction).
  g_signal_connect_data(pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                          (*static_cast<Ptr*>(dado))->aberto = false;
                        }),
                        new Ptr(r), +[](gpointer dado, GClosure*) { delete static_cast<Ptr*>(dado); }, GConnectFlags(0));
  gtk_widget_show_all(pagina);
  carregarAgora(r);
  return pagina;
}

} // namespace zerezi
