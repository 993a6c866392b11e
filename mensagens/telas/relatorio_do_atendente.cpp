#include "mensagens/telas/relatorio_do_atendente.hpp"

#include <gtk/gtk.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/graficos/graficos.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

using nlohmann::json;

namespace relatorio_do_atendente {

std::map<std::string, std::string> consulta(int dias, const std::string& conta, const std::string& agente,
                                            const std::string& membro) {
  std::map<std::string, std::string> q{{"dias", std::to_string(dias)}};
  if (!conta.empty()) q["conta"] = conta;
  if (!agente.empty()) q["agente"] = agente;
  if (!membro.empty()) q["membro"] = membro;
  return q;
}

std::string numero(const json& valor) {
  if (valor.is_number_integer()) return valor.dump();
  if (!valor.is_number()) return "0";
  const double v = valor.get<double>();
  if (!std::isfinite(v)) return "0";
  // The shortest text that reads back as the same number, as the service wrote it.
  return valor.dump();
}

std::string tempo(const json& segundos) {
  if (!segundos.is_number()) return "–";
  const double s = segundos.get<double>();
  if (!std::isfinite(s)) return "–";
  const double inteiros = std::round(s); // halves away from zero
  if (inteiros < 60) return numero(json(static_cast<long long>(inteiros))) + " s";
  return std::to_string(static_cast<long long>(std::round(inteiros / 60.0))) + " min";
}

std::string nomeDoArquivo(const json& dados, std::string_view formato) {
  auto parte = [&dados](const char* chave) -> std::string {
    if (!dados.is_object()) return {};
    auto it = dados.find(chave);
    if (it == dados.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  std::string nome = "zerezi-mensagens-" + parte("de") + "-" + parte("ate") + "." + std::string(formato);
  // The dates come from the service; in a file name they must stay one name.
  return umNomeSoDeArquivo(std::move(nome));
}

} // namespace relatorio_do_atendente

namespace relatorio_do_atendente_detalhe {

namespace rda = relatorio_do_atendente;

constexpr std::array<int, 3> kPeriodos{7, 30, 90};

struct Filtro {
  const char* nome;   // widget name
  const char* todos;  // the first entry, also the hint
  const char* opcoes; // the list in `opcoes`
  const char* rotulo; // the label key of its entries
  std::string* valor = nullptr;
  GtkWidget* caixa = nullptr;
};

struct Relatorio {
  AppState* estado = nullptr;
  int dias = 30;
  std::string conta, agente, membro;
  std::optional<json> dados;
  std::optional<std::string> erro;
  std::uint64_t cargas = 0;
  bool aberto = true;
  bool pintando = false;
  bool mostrado = false;

  GtkWidget* raiz = nullptr; // the stack: loading, error, report
  GtkWidget* erroRotulo = nullptr;
  GtkWidget* corpo = nullptr; // everything under the controls, drawn again with each answer
  std::array<GtkWidget*, 3> chips{};
  std::array<Filtro, 3> filtros{{
      {"atendente-relatorio-conta", "Todas as contas", "contas", "apelido"},
      {"atendente-relatorio-agente", "Todos os agentes", "agentes", "nome"},
      {"atendente-relatorio-membro", "Toda a equipe", "membros", "nome"},
  }};
};
using Ptr = std::shared_ptr<Relatorio>;

const json& campo(const json& registro, const char* chave) {
  static const json nada;
  if (!registro.is_object()) return nada;
  auto it = registro.find(chave);
  return it == registro.end() ? nada : *it;
}

// The object entries of a list; an absent list is empty.
std::vector<const json*> lista(const json& valor) {
  std::vector<const json*> r;
  if (!valor.is_array()) return r;
  for (const json& e : valor)
    if (e.is_object()) r.push_back(&e);
  return r;
}

std::string texto(const json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  if (valor.is_null()) return {};
  return valor.dump();
}

double valorNumerico(const json& valor) {
  if (!valor.is_number()) return 0;
  const double d = valor.get<double>();
  return std::isfinite(d) ? d : 0;
}

GtkWidget* rotulo(const std::string& s, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(s.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* titulo(const std::string& s) {
  GtkWidget* l = rotulo(s, "atendente-relatorio-titulo");
  estiloLocal(l, "font-weight: 700;");
  return l;
}

GtkWidget* faixaQueQuebra(const char* nome) {
  GtkWidget* f = gtk_flow_box_new();
  gtk_widget_set_name(f, nome);
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), 8);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), 8);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), 12);
  return f;
}

// Tab goes to the controls themselves, not to the flow box's cells.
void naFaixa(GtkWidget* faixa, GtkWidget* filho) {
  gtk_container_add(GTK_CONTAINER(faixa), filho);
  GtkWidget* celula = gtk_widget_get_parent(filho);
  if (GTK_IS_FLOW_BOX_CHILD(celula)) gtk_widget_set_can_focus(celula, FALSE);
}

// One number card, with an optional detail line.
GtkWidget* kpi(const std::string& nome, const std::string& valor, const std::string& detalhe = {}) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(c, "atendente-relatorio-kpi");
  gtk_widget_set_size_request(c, 170, -1);
  estiloLocal(c, "background-color: alpha(@theme_fg_color, 0.06); border-radius: 12px; padding: 10px 12px;");
  GtkWidget* n = rotulo(nome, "atendente-relatorio-kpi-rotulo");
  estiloLocal(n, "font-size: 0.85em; opacity: 0.75;");
  GtkWidget* v = rotulo(valor, "atendente-relatorio-kpi-valor");
  estiloLocal(v, "font-weight: 700; font-size: 1.5em;");
  gtk_box_pack_start(GTK_BOX(c), n, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), v, FALSE, FALSE, 0);
  std::string acessivel = nome + ": " + valor;
  if (!detalhe.empty()) {
    GtkWidget* d = rotulo(detalhe, "atendente-relatorio-kpi-detalhe");
    estiloLocal(d, "font-size: 0.85em; opacity: 0.75;");
    gtk_box_pack_start(GTK_BOX(c), d, FALSE, FALSE, 0);
    acessivel += ", " + detalhe;
  }
  atk_object_set_name(gtk_widget_get_accessible(c), acessivel.c_str());
  return c;
}

GtkWidget* linhaDeLista(const std::string& nome, const std::string& sub) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(l, "atendente-relatorio-linha");
  gtk_box_pack_start(GTK_BOX(l), rotulo(nome, "atendente-relatorio-linha-nome"), FALSE, FALSE, 0);
  GtkWidget* s = rotulo(sub, "atendente-relatorio-linha-numeros");
  estiloLocal(s, "font-size: 0.85em; opacity: 0.75;");
  gtk_box_pack_start(GTK_BOX(l), s, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(l), (nome + ", " + sub).c_str());
  return l;
}

// One titled table over a list of the answer; none when the list is empty.
GtkWidget* tabela(const json& dados, const char* chave, const char* nomeDoTitulo, const char* rotuloChave) {
  const auto linhas = lista(campo(dados, chave));
  if (linhas.empty()) return nullptr;
  GtkWidget* t_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(t_, (std::string("atendente-relatorio-") + chave).c_str());
  gtk_box_pack_start(GTK_BOX(t_), titulo(t(nomeDoTitulo)), FALSE, FALSE, 0);
  for (const json* e : linhas) {
    const json& humano = campo(*e, "enviadas_humano");
    const std::string sub = std::string(t("recebidas")) + " " + rda::numero(campo(*e, "recebidas")) + " · " + t("IA") +
                            " " + rda::numero(campo(*e, "enviadas_ia")) + " · " + t("equipe") + " " +
                            rda::numero(humano.is_null() ? campo(*e, "enviadas") : humano) + " · " + t("passagens") +
                            " " + rda::numero(campo(*e, "passagens"));
    gtk_box_pack_start(GTK_BOX(t_), linhaDeLista(texto(campo(*e, rotuloChave)), sub), FALSE, FALSE, 0);
  }
  return t_;
}

void desenharCorpo(Relatorio& r) {
  const json& d = *r.dados;
  gtk::esvaziar(r.corpo);
  GtkBox* corpo = GTK_BOX(r.corpo);

  const json& total = campo(d, "total");
  GtkWidget* cards = faixaQueQuebra("atendente-relatorio-numeros");
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(cards), TRUE);
  const std::string equipe = t("equipe");
  naFaixa(cards, kpi(t("Conversas"), rda::numero(campo(d, "conversas"))));
  naFaixa(cards, kpi(t("Recebidas"), rda::numero(campo(total, "recebidas")),
                     rda::numero(campo(total, "enviadas")) + " " + t("enviadas")));
  naFaixa(cards, kpi(t("Respondidas pela IA"), rda::numero(campo(total, "pct_ia")) + "%",
                     equipe + " " + rda::numero(campo(total, "pct_humano")) + "%"));
  naFaixa(cards, kpi(t("1ª resposta"), rda::tempo(campo(total, "tempo_1a_resposta_s")),
                     std::string(t("IA")) + " " + rda::tempo(campo(total, "tempo_1a_ia_s")) + " · " + equipe + " " +
                         rda::tempo(campo(total, "tempo_1a_humano_s"))));
  naFaixa(cards, kpi(t("Passadas para você"), rda::numero(campo(total, "passagens"))));
  naFaixa(cards, kpi(t("Sugestões"), rda::numero(campo(total, "sugestoes")),
                     rda::numero(campo(total, "sugestoes_usadas")) + " " + t("usadas")));
  gtk_box_pack_start(corpo, cards, FALSE, FALSE, 0);

  if (const auto dias = lista(campo(d, "por_dia")); !dias.empty()) {
    std::vector<Coluna> colunas;
    for (const json* e : dias) {
      const std::string dia = texto(campo(*e, "dia"));
      // Characters 9 and 10 of year-month-day: the day of the month.
      colunas.push_back(Coluna{dia.size() >= 10 ? dia.substr(8, 2) : dia,
                               {valorNumerico(campo(*e, "enviadas_ia")), valorNumerico(campo(*e, "enviadas_humano"))},
                               dia});
    }
    gtk_box_pack_start(corpo, titulo(t("Enviadas por dia")), FALSE, FALSE, 0);
    gtk_box_pack_start(corpo, GraficoColunas(std::move(colunas), {t("IA"), t("Equipe")}, 150), FALSE, FALSE, 0);
  }

  if (const auto motivos = lista(campo(d, "passagens_por_motivo")); !motivos.empty()) {
    std::vector<ItemRanking> itens;
    for (const json* e : motivos) {
      const json& n = campo(*e, "n");
      itens.push_back(ItemRanking{rotuloDoMotivo(texto(campo(*e, "motivo"))), valorNumerico(n), {}, rda::numero(n)});
    }
    gtk_box_pack_start(corpo, titulo(t("Passadas para uma pessoa (motivo)")), FALSE, FALSE, 0);
    gtk_box_pack_start(corpo, BarrasRanking(std::move(itens)), FALSE, FALSE, 0);
  }

  const std::array<std::array<const char*, 3>, 3> tabelas{{
      {"por_canal", "Por canal", "canal_nome"},
      {"por_conta", "Por conta", "apelido"},
      {"por_agente", "Por agente", "nome"},
  }};
  for (const auto& [chave, nome, rotuloChave] : tabelas)
    if (GtkWidget* tb = tabela(d, chave, nome, rotuloChave)) gtk_box_pack_start(corpo, tb, FALSE, FALSE, 0);

  if (const auto membros = lista(campo(d, "por_membro")); !membros.empty()) {
    GtkWidget* m = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(m, "atendente-relatorio-por_membro");
    gtk_box_pack_start(GTK_BOX(m), titulo(t("Por pessoa da equipe")), FALSE, FALSE, 0);
    for (const json* e : membros) {
      const bool celular = texto(campo(*e, "id")) == "celular";
      const std::string nome = celular ? std::string(t("Celular (app do WhatsApp)")) : texto(campo(*e, "nome"));
      const std::string sub = std::string(t("enviadas")) + " " + rda::numero(campo(*e, "enviadas")) + " · " +
                              t("1ª resposta") + " " + rda::tempo(campo(*e, "tempo_1a_resposta_s"));
      gtk_box_pack_start(GTK_BOX(m), linhaDeLista(nome, sub), FALSE, FALSE, 0);
    }
    gtk_box_pack_start(corpo, m, FALSE, FALSE, 0);
  }

  GtkWidget* nota = rotulo(t("Só contagens: o Zerezi não guarda o texto das conversas."), "atendente-relatorio-nota");
  estiloLocal(nota, "font-size: 0.8em; opacity: 0.65;");
  gtk_box_pack_start(corpo, nota, FALSE, FALSE, 0);
  gtk_widget_show_all(r.corpo);
}

void preencherFiltros(Relatorio& r) {
  const json& opcoes = r.dados ? campo(*r.dados, "opcoes") : json();
  r.pintando = true;
  for (Filtro& f : r.filtros) {
    GtkComboBoxText* c = GTK_COMBO_BOX_TEXT(f.caixa);
    gtk_combo_box_text_remove_all(c);
    gtk_combo_box_text_append(c, "", t(f.todos));
    for (const json* e : lista(campo(opcoes, f.opcoes))) {
      const std::string id = texto(campo(*e, "id"));
      // An empty id would be the all-entry again.
      if (id.empty()) continue;
      gtk_combo_box_text_append(c, id.c_str(), texto(campo(*e, f.rotulo)).c_str());
    }
    if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(c), f.valor->c_str())) gtk_combo_box_set_active(GTK_COMBO_BOX(c), 0);
  }
  r.pintando = false;
}

void pintarChips(Relatorio& r) {
  r.pintando = true;
  for (std::size_t i = 0; i < kPeriodos.size(); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(r.chips[i]), kPeriodos[i] == r.dias);
  r.pintando = false;
}

void pintar(Relatorio& r) {
  if (r.dados) {
    gtk_stack_set_visible_child_name(GTK_STACK(r.raiz), "relatorio");
  } else if (r.erro) {
    gtk::definirTexto(r.erroRotulo, *r.erro);
    gtk_stack_set_visible_child_name(GTK_STACK(r.raiz), "erro");
  } else {
    gtk_stack_set_visible_child_name(GTK_STACK(r.raiz), "carregando");
  }
}

base::Tarefa<void> carregar(Ptr r) {
  // Only the newest load may change the screen: an older answer arriving
  // late would show figures of a period or filter no longer chosen.
  const std::uint64_t minha = ++r->cargas;
  auto valeAinda = [&r, minha] { return r->aberto && r->cargas == minha; };
  try {
    auto pedido = MensagensApi::pedir("GET", "/atendente/relatorio", nullptr, MensagensApi::prazoPadrao,
                                      rda::consulta(r->dias, r->conta, r->agente, r->membro));
    json resposta = co_await std::move(pedido);
    if (!valeAinda()) co_return;
    r->dados = std::move(resposta);
    r->erro.reset();
    preencherFiltros(*r);
    desenharCorpo(*r);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!valeAinda()) co_return;
    // A report already on screen stays; the text shows only without one.
    r->erro = textoDoErroDeMensagens(std::current_exception());
  }
  pintar(*r);
}

void carregarAgora(const Ptr& r) { base::disparar(carregar(r), "carregar o relatório do atendente"); }

base::Tarefa<void> exportar(Ptr r, std::string formato) {
  const auto q = rda::consulta(r->dias, r->conta, r->agente, r->membro);
  const std::string nome = rda::nomeDoArquivo(r->dados ? *r->dados : json(), formato);
  const std::string mime = formato == "pdf" ? "application/pdf" : "text/csv";
  try {
    auto baixa = baixarDeMensagens("/atendente/relatorio." + formato, q);
    const std::string bytes = co_await std::move(baixa);
    // Removed with its folder once the dialog copied it or was cancelled.
    rda::ArquivoExportado arquivo(nome, bytes);
    if (!r->aberto) co_return;
    auto salvar = baixarArquivo(*r->estado, r->raiz, arquivo.caminho(), mime, nome);
    co_await std::move(salvar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (r->aberto) visual_mensagens::avisarMensagens(r->raiz, textoDoErroDeMensagens(std::current_exception()));
  }
}

template <typename T> void destruirDados(gpointer d, GClosure*) { delete static_cast<T*>(d); }

struct LigacaoDoFiltro {
  std::weak_ptr<Relatorio> relatorio;
  std::string* valor;
};

void aoMudarFiltro(GtkComboBox* caixa, gpointer d) {
  auto* l = static_cast<LigacaoDoFiltro*>(d);
  auto rr = l->relatorio.lock();
  if (!rr || rr->pintando) return;
  const char* id = gtk_combo_box_get_active_id(caixa);
  *l->valor = id ? id : "";
  carregarAgora(rr);
}

// F5 and Ctrl+R stand for pulling the report down to refresh it.
gboolean aoTeclar(GtkWidget*, GdkEventKey* e, gpointer d) {
  const bool ctrlR = (e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_r || e->keyval == GDK_KEY_R);
  if (e->keyval != GDK_KEY_F5 && !ctrlR) return FALSE;
  auto rr = static_cast<std::weak_ptr<Relatorio>*>(d)->lock();
  if (!rr || !rr->dados) return FALSE;
  carregarAgora(rr);
  return TRUE;
}

void aoMostrar(GtkWidget*, gpointer d) {
  auto rr = static_cast<std::weak_ptr<Relatorio>*>(d)->lock();
  if (!rr || rr->mostrado) return;
  rr->mostrado = true;
  carregarAgora(rr);
}

GtkWidget* botao(const char* nome, const char* icone, const char* rotuloDoBotao) {
  GtkWidget* b = gtk_button_new_with_label(rotuloDoBotao);
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(b), rotuloDoBotao);
  return b;
}

GtkWidget* controles(const Ptr& r) {
  GtkWidget* faixa = faixaQueQuebra("atendente-relatorio-controles");
  const std::string dias = t("dias");
  for (std::size_t i = 0; i < kPeriodos.size(); ++i) {
    const int n = kPeriodos[i];
    const std::string rotuloDoChip = std::to_string(n) + " " + dias;
    GtkWidget* chip = gtk_toggle_button_new_with_label(rotuloDoChip.c_str());
    gtk_widget_set_name(chip, ("atendente-relatorio-dias-" + std::to_string(n)).c_str());
    atk_object_set_name(gtk_widget_get_accessible(chip), rotuloDoChip.c_str());
    std::weak_ptr<Relatorio> fraco = r;
    // "clicked", not "toggled": choosing the chip already chosen reloads too.
    gtk::aoClicar(chip, [fraco, n] {
      auto rr = fraco.lock();
      if (!rr || rr->pintando) return;
      rr->dias = n;
      pintarChips(*rr);
      carregarAgora(rr);
    });
    r->chips[i] = chip;
    naFaixa(faixa, chip);
  }
  for (Filtro& f : r->filtros) {
    GtkWidget* c = gtk_combo_box_text_new();
    gtk_widget_set_name(c, f.nome);
    gtk_widget_set_tooltip_text(c, t(f.todos));
    atk_object_set_name(gtk_widget_get_accessible(c), t(f.todos));
    f.caixa = c;
    std::weak_ptr<Relatorio> fraco = r;
    std::string* valor = f.valor;
    g_signal_connect_data(c, "changed", G_CALLBACK(aoMudarFiltro), new LigacaoDoFiltro{fraco, valor},
                          &destruirDados<LigacaoDoFiltro>, GConnectFlags(0));
    naFaixa(faixa, c);
  }
  for (const auto& [nome, icone, rotuloDoBotao, formato] :
       std::array<std::array<const char*, 4>, 2>{{{"relatorio-csv", "x-office-spreadsheet-symbolic", "CSV", "csv"},
                                                  {"relatorio-pdf", "x-office-document-symbolic", "PDF", "pdf"}}}) {
    GtkWidget* b = botao(nome, icone, rotuloDoBotao);
    std::weak_ptr<Relatorio> fraco = r;
    gtk::aoClicar(b, [fraco, f = std::string(formato)] {
      if (auto rr = fraco.lock()) base::disparar(exportar(rr, f), "exportar o relatório do atendente");
    });
    naFaixa(faixa, b);
  }
  return faixa;
}

GtkWidget* montar(const Ptr& r) {
  r->filtros[0].valor = &r->conta;
  r->filtros[1].valor = &r->agente;
  r->filtros[2].valor = &r->membro;

  GtkWidget* raiz = gtk_stack_new();
  gtk_widget_set_name(raiz, "atendente-relatorio-tela");
  atk_object_set_name(gtk_widget_get_accessible(raiz), t("Relatórios"));
  r->raiz = raiz;

  GtkWidget* carregando = gtk_spinner_new();
  gtk_widget_set_name(carregando, "atendente-relatorio-carregando");
  gtk_spinner_start(GTK_SPINNER(carregando));
  gtk_widget_set_halign(carregando, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(carregando, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(carregando, 32, 32);
  gtk_stack_add_named(GTK_STACK(raiz), carregando, "carregando");

  r->erroRotulo = gtk_label_new("");
  gtk_widget_set_name(r->erroRotulo, "atendente-relatorio-erro");
  gtk_label_set_line_wrap(GTK_LABEL(r->erroRotulo), TRUE);
  gtk_label_set_justify(GTK_LABEL(r->erroRotulo), GTK_JUSTIFY_CENTER);
  gtk_widget_set_halign(r->erroRotulo, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(r->erroRotulo, GTK_ALIGN_CENTER);
  gtk_stack_add_named(GTK_STACK(raiz), r->erroRotulo, "erro");

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  g_object_set(coluna, "margin", 16, nullptr);
  gtk_box_pack_start(GTK_BOX(coluna), controles(r), FALSE, FALSE, 0);
  r->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_box_pack_start(GTK_BOX(coluna), r->corpo, FALSE, FALSE, 0);
  GtkWidget* miolo = Miolo(coluna, 980);
  gtk_widget_set_name(miolo, "atendente-relatorio");
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // Inside a page that scrolls already it takes its whole height.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), miolo);
  gtk_stack_add_named(GTK_STACK(raiz), rolagem, "relatorio");
  pintarChips(*r);

  std::weak_ptr<Relatorio> fraco = r;
  g_signal_connect_data(raiz, "key-press-event", G_CALLBACK(aoTeclar), new std::weak_ptr<Relatorio>(fraco),
                        &destruirDados<std::weak_ptr<Relatorio>>, GConnectFlags(0));
  g_signal_connect_data(raiz, "map", G_CALLBACK(aoMostrar), new std::weak_ptr<Relatorio>(fraco),
                        &destruirDados<std::weak_ptr<Relatorio>>, GConnectFlags(0));
  g_object_set_data_full(
      G_OBJECT(raiz), "atendente-relatorio-estado", new Ptr(r), +[](gpointer d) {
        auto* p = static_cast<Ptr*>(d);
        (*p)->aberto = false;
        delete p;
      });
  gtk_widget_show_all(raiz);
  gtk_stack_set_visible_child_name(GTK_STACK(raiz), "carregando");
  return raiz;
}

} // namespace relatorio_do_atendente_detalhe

namespace atendente {

GtkWidget* RelatorioDeMensagens() { return RelatorioDeMensagens(AppState::instance()); }

GtkWidget* RelatorioDeMensagens(AppState& estado) {
  auto r = std::make_shared<relatorio_do_atendente_detalhe::Relatorio>();
  r->estado = &estado;
  return relatorio_do_atendente_detalhe::montar(r);
}

} // namespace atendente

} // namespace zerezi
