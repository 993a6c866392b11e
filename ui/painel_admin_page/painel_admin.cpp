#include "ui/painel_admin_page/painel_admin.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::painel_admin {

namespace nucleo_detalhe {

constexpr std::uint32_t kCorDeErro = 0xC62828;

bool vazioOuNulo(const json& m, const char* k) { return !m.is_object() || !m.contains(k) || m[k].is_null(); }

std::vector<json> mapas(const json& v) {
  std::vector<json> r;
  if (!v.is_array()) return r;
  for (const json& e : v)
    if (e.is_object()) r.push_back(e);
  return r;
}

void avisar(Painel& p, std::string texto, std::optional<std::uint32_t> cor = std::nullopt) {
  if (!p.raiz) return;
  AvisoNoTopo a;
  a.texto = std::move(texto);
  a.cor = cor;
  avisarNoTopo(p.raiz, std::move(a));
}

} // namespace nucleo_detalhe

std::string textoDe(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  return v.dump();
}

std::string txt(const json& mapa, std::initializer_list<const char*> chaves, const std::string& padrao) {
  if (!mapa.is_object()) return padrao;
  for (const char* k : chaves) {
    if (nucleo_detalhe::vazioOuNulo(mapa, k)) continue;
    std::string s = textoDe(mapa[k]);
    if (!base::aparar(s).empty()) return s;
  }
  return padrao;
}

bool saudavel(const json& item) {
  if (!nucleo_detalhe::vazioOuNulo(item, "responde")) return item["responde"] == true;
  if (!nucleo_detalhe::vazioOuNulo(item, "ativo")) return item["ativo"] != false;
  if (!nucleo_detalhe::vazioOuNulo(item, "enabled")) return item["enabled"] != false;
  std::string estado;
  if (item.is_object() && item.contains("status"))
    estado = item["status"].is_null() ? "" : textoDe(item["status"]);
  else if (item.is_object() && item.contains("estado"))
    estado = item["estado"].is_null() ? "" : textoDe(item["estado"]);
  estado = base::minusculas(estado);
  for (const char* ruim : {"failed", "error", "offline", "fora", "expired"})
    if (estado == ruim) return false;
  return true;
}

std::vector<json> itensDaSecao(const Painel& p) {
  const std::string& s = p.secao;
  if (s == "frota") {
    auto a = p.lista("agents");
    return a.empty() ? p.lista("itens") : a;
  }
  if (s == "motores") return p.lista("motores");
  if (s == "tarefas") return p.lista("bugs");
  if (s == "uso") return p.lista("por_modelo");
  if (s == "mcps") return p.lista("itens");
  if (s == "regras") {
    if (!p.dados.is_object() || !p.dados.contains("rules") || !p.dados["rules"].is_object()) {
      return p.abaRegras == "ferramentas" ? p.lista("tools") : std::vector<json>{};
    }
    const json& rules = p.dados["rules"];
    if (p.abaRegras == "protegidas")
      return rules.contains("core") ? nucleo_detalhe::mapas(rules["core"]) : std::vector<json>{};
    if (p.abaRegras == "personalizadas")
      return rules.contains("managed") ? nucleo_detalhe::mapas(rules["managed"]) : std::vector<json>{};
    return p.lista("tools");
  }
  if (s == "runtime") {
    const char* chave = p.dados.contains("capacidades") ? "capacidades" : "capabilities";
    if (p.dados.contains(chave) && p.dados[chave].is_object()) {
      std::vector<json> r;
      for (const auto& [k, v] : p.dados[chave].items()) r.push_back(json{{"nome", k}, {"valor", v}});
      return r;
    }
    return p.lista("itens");
  }
  return {};
}

std::set<std::string> Painel::capacidades() const {
  std::set<std::string> r;
  if (!dados.is_object() || !dados.contains("_capabilities") || !dados["_capabilities"].is_array()) return r;
  for (const json& c : dados["_capabilities"]) r.insert(textoDe(c));
  return r;
}

bool Painel::pode(const std::string& capacidade) const { return capacidades().count(capacidade) > 0; }

std::vector<json> Painel::lista(const std::string& chave) const {
  if (!dados.is_object() || !dados.contains(chave)) return {};
  return nucleo_detalhe::mapas(dados[chave]);
}

std::vector<json> Painel::filtrar(const std::vector<json>& itens) const {
  const std::string consulta = base::minusculas(base::aparar(busca));
  std::vector<json> r;
  for (const json& item : itens) {
    if (!consulta.empty()) {
      std::string tudo;
      if (item.is_object())
        for (const auto& [k, v] : item.items()) {
          if (!tudo.empty()) tudo += ' ';
          tudo += textoDe(v);
        }
      if (base::minusculas(tudo).find(consulta) == std::string::npos) continue;
    }
    if (filtro == "ativos" && !saudavel(item)) continue;
    if (filtro == "atencao" && saudavel(item)) continue;
    r.push_back(item);
  }
  return r;
}

GtkWidget* Painel::contadores(const std::vector<std::pair<std::string, std::string>>& pares) const {
  static constexpr struct {
    const char* icone;
    AdminTone tom;
  } kPosicoes[] = {{"x-office-presentation-symbolic", AdminTone::brand},
                   {"emblem-ok-symbolic", AdminTone::success},
                   {"dialog-warning-symbolic", AdminTone::warning},
                   {"edit-find-symbolic", AdminTone::brand}};
  std::vector<AdminMetricData> cartoes;
  for (std::size_t i = 0; i < pares.size(); ++i)
    cartoes.push_back({.icone = kPosicoes[i % 4].icone,
                       .valor = pares[i].first,
                       .rotulo = pares[i].second,
                       .tom = kPosicoes[i % 4].tom});
  GtkWidget* grade = AdminMetricGrid(std::move(cartoes), 4);
  gtk_widget_set_name(grade, "painel-contadores");
  gtk_widget_set_margin_bottom(grade, 6);
  return grade;
}

void Painel::verDetalhes(const std::string& tituloDoPainel, const std::string& corpo, std::vector<GtkWidget*> tags) {
  if (!raiz) return;
  GtkWidget* topo = gtk_widget_get_toplevel(raiz);
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "painel-detalhes");
  gtk_window_set_title(GTK_WINDOW(d), tituloDoPainel.c_str());
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  int alturaDaJanela = 720;
  if (GTK_IS_WINDOW(topo)) gtk_window_get_size(GTK_WINDOW(topo), nullptr, &alturaDaJanela);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 18);
  GtkWidget* t1 = gtk_label_new(tituloDoPainel.c_str());
  gtk_widget_set_name(t1, "painel-detalhes-titulo");
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t1), TRUE);
  estiloLocal(t1, "font-size: 1.35em; font-weight: 800;");
  gtk_box_pack_start(GTK_BOX(coluna), t1, FALSE, FALSE, 0);
  if (!tags.empty()) {
    GtkWidget* fluxo = gtk_flow_box_new();
    gtk_widget_set_name(fluxo, "painel-detalhes-tags");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 6);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 6);
    for (GtkWidget* tag : tags) gtk_container_add(GTK_CONTAINER(fluxo), tag);
    gtk_box_pack_start(GTK_BOX(coluna), fluxo, FALSE, FALSE, 0);
  }
  GtkWidget* texto = gtk_label_new(corpo.c_str());
  gtk_widget_set_name(texto, "painel-detalhes-corpo");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 80);
  gtk_widget_set_margin_top(texto, 6);
  gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem),
                                             std::min(720, static_cast<int>(alturaDaJanela * 0.78)));
  gtk_widget_set_size_request(rolagem, 480, -1);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "painel-detalhes-fechar");
  g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  // Gone with the page, as every panel over it.
  g_signal_connect_object(raiz, "destroy", G_CALLBACK(gtk_widget_destroy), d, G_CONNECT_SWAPPED);
  gtk_widget_show_all(d);
}

base::Tarefa<void> Painel::carregar() {
  auto eu = shared_from_this();
  const int minha = ++carga;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  carregando = true;
  erro.clear();
  redesenhar();
  std::optional<json> resposta;
  std::string falhou;
  try {
    auto pedido = pedirComClienteDaConta(estado, [s = secao](const ZiVidu& c) { return c.painel(s); })();
    resposta = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& x) {
    falhou = base::semPrefixoDeExcecao(x.what());
  }
  if (!eu->aberta || minha != carga) co_return;
  if (!guarda.atual(antes)) {
    // Another account's panel is never shown: ask again for the one signed in now.
    dados = json::object();
    auto outra = carregar();
    co_await std::move(outra);
    co_return;
  }
  carregando = false;
  if (resposta)
    dados = resposta->is_object() ? std::move(*resposta) : json::object();
  else
    erro = falhou;
  redesenhar();
}

base::Tarefa<void> Painel::agir(std::string acao, json corpo, std::string chave, std::string outraSecao) {
  if (!ocupado.empty()) co_return;
  auto eu = shared_from_this();
  ocupado = chave;
  redesenhar();
  const std::string alvo = outraSecao.empty() ? secao : outraSecao;
  std::string falhou;
  bool feito = false;
  try {
    auto pedido = pedirComClienteDaConta(
        estado, [alvo, acao, corpo](const ZiVidu& c) { return c.acaoPainel(alvo, acao, corpo); })();
    co_await std::move(pedido);
    feito = true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& x) {
    falhou = base::semPrefixoDeExcecao(x.what());
  }
  if (!eu->aberta) co_return;
  if (feito) {
    nucleo_detalhe::avisar(*this, t("Alteração salva."));
    auto recarga = carregar();
    co_await std::move(recarga);
  } else {
    nucleo_detalhe::avisar(*this, falhou, nucleo_detalhe::kCorDeErro);
  }
  if (!eu->aberta) co_return;
  ocupado.clear();
  redesenhar();
}

GtkWidget* linha(const Linha& l) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(caixa, l.nome.empty() ? "painel-linha" : l.nome.c_str());
  gtk_widget_set_size_request(caixa, -1, 54);
  estiloLocal(caixa, "border-bottom: 1px solid alpha(@borders, 0.55);");

  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(lugar, 32, 32);
  gtk_widget_set_valign(lugar, GTK_ALIGN_CENTER);
  GtkWidget* esquerda = l.leading;
  if (!esquerda) {
    esquerda = gtk_image_new_from_icon_name(l.icone.c_str(), GTK_ICON_SIZE_BUTTON);
    gtk_image_set_pixel_size(GTK_IMAGE(esquerda), 19);
    estiloLocal(esquerda, "opacity: 0.65;");
  }
  gtk_widget_set_halign(esquerda, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(esquerda, GTK_ALIGN_CENTER);
  gtk_box_set_center_widget(GTK_BOX(lugar), esquerda);
  gtk_box_pack_start(GTK_BOX(miolo), lugar, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* titulo = gtk_label_new(l.titulo.c_str());
  gtk_widget_set_name(titulo, "painel-linha-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_lines(GTK_LABEL(titulo), 2);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  estiloLocal(titulo, "font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  if (l.mostrarPonto) {
    GtkWidget* ponto = gtk_label_new("●");
    gtk_widget_set_name(ponto, l.ok ? "painel-linha-ponto-ok" : "painel-linha-ponto-falha");
    estiloLocal(ponto, std::string("font-size: 8px; color: ") +
                           (l.ok ? std::string("#159568") : adminToneColor(AdminTone::danger)) + ";");
    atk_object_set_name(gtk_widget_get_accessible(ponto), l.ok ? t("ativo") : t("atenção"));
    gtk_box_pack_start(GTK_BOX(topo), ponto, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), topo, FALSE, FALSE, 0);
  if (!l.subtitulo.empty()) {
    GtkWidget* sub = gtk_label_new(l.subtitulo.c_str());
    gtk_widget_set_name(sub, "painel-linha-subtitulo");
    gtk_label_set_xalign(GTK_LABEL(sub), 0);
    gtk_label_set_line_wrap(GTK_LABEL(sub), TRUE);
    gtk_label_set_lines(GTK_LABEL(sub), 2);
    gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
    estiloLocal(sub, "font-size: 0.85em; opacity: 0.7;");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(miolo), textos, TRUE, TRUE, 0);

  if (l.onTap && !l.trailing) {
    GtkWidget* chevron = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_BUTTON);
    estiloLocal(chevron, "opacity: 0.5;");
    gtk_box_pack_end(GTK_BOX(miolo), chevron, FALSE, FALSE, 0);
  }

  if (l.onTap) {
    // The tap target is a flat button, so the row is reachable by keyboard;
    // the trailing controls stand beside it, never inside it.
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, "painel-linha-abrir");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    estiloLocal(botao, "border-radius: 10px; padding: 4px 6px;");
    const std::string nomeAcessivel = std::string(t("Abrir")) + " · " + l.titulo;
    atk_object_set_name(gtk_widget_get_accessible(botao), nomeAcessivel.c_str());
    gtk_container_add(GTK_CONTAINER(botao), miolo);
    gtk::aoClicar(botao, l.onTap);
    gtk_box_pack_start(GTK_BOX(caixa), botao, TRUE, TRUE, 0);
  } else {
    gtk_widget_set_margin_start(miolo, 6);
    gtk_box_pack_start(GTK_BOX(caixa), miolo, TRUE, TRUE, 0);
  }

  GtkWidget* direita = l.trailing;
  if (!direita && !l.status.empty()) direita = AdminStatusTag(l.status, adminToneForStatus(l.status));
  if (direita) {
    gtk_widget_set_valign(direita, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(caixa), direita, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* linhasEditaveis(Painel& p, const char* nome, const std::vector<json>& itens,
                           const std::function<Linha(const json&)>& fazer,
                           void (*editar)(Painel&, std::optional<json>)) {
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(lista, nome);
  std::weak_ptr<Painel> fraca = p.weak_from_this();
  const bool editavel = p.pode("edit");
  for (const json& item : itens) {
    Linha l = fazer(item);
    if (editavel)
      l.onTap = [fraca, item, editar] {
        if (auto q = fraca.lock(); q && q->aberta) editar(*q, item);
      };
    gtk_box_pack_start(GTK_BOX(lista), linha(l), FALSE, FALSE, 0);
  }
  return lista;
}

void depois(std::function<void()> f) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(f)), [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

std::vector<GtkWidget*> desenho(Painel& p) {
  const std::string& s = p.secao;
  if (s == "frota") return desenharFrota(p);
  if (s == "motores") return desenharMotores(p);
  if (s == "regras") return desenharRegras(p);
  if (s == "tarefas") return desenharTarefas(p);
  if (s == "uso") return desenharUso(p);
  if (s == "runtime") return desenharRuntime(p);
  if (s == "mcps") return desenharMcps(p);
  return {};
}

} // namespace zerezi::painel_admin
