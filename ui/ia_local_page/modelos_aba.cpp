#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <type_traits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/modelos_no_pc.hpp"
#include "ia_local/veredito.hpp"
#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

// What the downloads card shows but a running download's bytes and speed,
// which its blocks follow themselves.
std::string assinaturaDosDownloads(IaLocal& ia);
// Defined beside the suggestion card.
std::string assinaturaDaSugestao(EstadoDaPaginaIaLocal& p);

namespace modelos_aba {

constexpr double kMiB = 1024.0 * 1024.0;

struct Origem {
  const char* rotulo; // shown as it is, in every language
  const char* icone;
  const char* classe; // its colour
};

Origem origemDe(OrigemDoModelo o) {
  switch (o) {
  case OrigemDoModelo::zerezi: return {"Zerezi", "media-flash-symbolic", "ia-local-ml-zerezi"};
  case OrigemDoModelo::lmStudio: return {"LM Studio", "applications-science-symbolic", "ia-local-ml-lmstudio"};
  case OrigemDoModelo::ollama: return {"Ollama", "face-monkey-symbolic", "ia-local-ml-ollama"};
  }
  return {"", "", "ia-local-ml-zerezi"};
}

// One decimal with a point whatever the locale.
std::string umaDecimal(double v) {
  const long long dez = std::llround(std::fabs(v) * 10);
  return std::string(v < 0 && dez != 0 ? "-" : "") + std::to_string(dez / 10) + "." + std::to_string(dez % 10);
}

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

// One sheet for the screen: a per-widget provider for each of hundreds of
// rows made a repaint take most of a second.
constexpr const char* kCss = R"(
.ia-local-ml-nome { font-weight: 600; }
.ia-local-ml-miudo { font-size: 12.5px; }
.ia-local-ml-erro { font-size: 12.5px; color: @error_color; }
.ia-local-ml-ponto { border-radius: 10px; background-color: @theme_base_color; border: 1px solid @borders; }
.ia-local-ml-zerezi { color: @theme_selected_bg_color; }
.ia-local-ml-lmstudio { color: #7C3AED; }
.ia-local-ml-ollama { color: #0F766E; }
.ia-local-ml-em-uso { border-radius: 8px; padding: 4px 10px; border: 1px solid @borders; }
.ia-local-ml-verde { color: #16A34A; }
.ia-local-ml-selo { border-radius: 20px; padding: 1px 6px; }
.ia-local-ml-selo label { font-size: 11px; font-weight: bold; }
.ia-local-ml-selo.liso { background-color: alpha(#16A34A, 0.12); }
.ia-local-ml-selo.liso label { color: #16A34A; }
.ia-local-ml-selo.lento { background-color: alpha(#B45309, 0.12); }
.ia-local-ml-selo.lento label { color: #B45309; }
.ia-local-ml-selo.nao-cabe { background-color: alpha(@error_color, 0.12); }
.ia-local-ml-selo.nao-cabe label { color: @error_color; }
.ia-local-ml-contador { font-size: 11px; font-weight: bold; color: @theme_selected_bg_color;
  background-color: alpha(@theme_selected_bg_color, 0.14); border-radius: 10px; padding: 0 6px; }
.ia-local-ml-barra trough, .ia-local-ml-barra progress { min-height: 6px; border-radius: 4px; }
.ia-local-ml-tonal { background-image: none; background-color: alpha(@theme_selected_bg_color, 0.14);
  border-color: transparent; }
)";

void folhaDeEstilo() {
  static bool instalada = false;
  if (!instalada) instalada = gtk::instalarCss(kCss);
}

GtkWidget* classe(GtkWidget* w, const char* nome) {
  folhaDeEstilo();
  gtk_style_context_add_class(gtk_widget_get_style_context(w), nome);
  return w;
}

// A one-line label cut with an ellipsis, styled by a class of the sheet.
GtkWidget* rotulo(const std::string& texto, const char* estilo, bool reticencias = true) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (reticencias) {
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  }
  return classe(l, estilo);
}

GtkWidget* apagado(GtkWidget* w) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label");
  return w;
}

std::string ultimoSegmento(const std::string& caminho) {
  const auto barra = caminho.rfind('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

// The catalogue entry that ships this file, for its family and logo.
GtkWidget* logoDoArquivo(EstadoDaPaginaIaLocal& p, const std::string& nome) {
  const ModeloParaBaixar* achado = nullptr;
  for (const auto& m : p.ia.catalogo) {
    if (std::any_of(m.arquivos.begin(), m.arquivos.end(),
                    [&](const ArquivoDoModelo& a) { return ultimoSegmento(a.nome) == nome; })) {
      achado = &m;
      break;
    }
  }
  const std::string familia = achado ? achado->familia : familiaPeloNome(nome);
  const std::string logo = achado && !achado->logo.empty() ? achado->logo : p.ia.logoDe(familia);
  return LogoDoModelo(familia.empty() ? nome : familia, logo, corDaFamilia(p, familia), 40);
}

// The logo with the origin's dot over its lower-right corner.
GtkWidget* logoComOrigem(EstadoDaPaginaIaLocal& p, const ModeloNoPc& m) {
  const Origem o = origemDe(m.origem);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_widget_set_valign(sobre, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(sobre, o.rotulo);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(caixa, 42, 42);
  gtk_widget_set_margin_end(caixa, 4);
  gtk_widget_set_margin_bottom(caixa, 4);
  GtkWidget* logo = logoDoArquivo(p, m.nome);
  gtk_widget_set_halign(logo, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(logo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), logo, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(sobre), caixa);
  GtkWidget* ponto = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(ponto, "ia-local-origem");
  gtk_widget_set_size_request(ponto, 20, 20);
  gtk_widget_set_halign(ponto, GTK_ALIGN_END);
  gtk_widget_set_valign(ponto, GTK_ALIGN_END);
  classe(ponto, "ia-local-ml-ponto");
  GtkWidget* icone = gtk_image_new_from_icon_name(o.icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 12);
  classe(icone, o.classe);
  gtk_widget_set_halign(icone, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(ponto), icone, TRUE, TRUE, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), ponto);
  return sobre;
}

// A failure leaves the row as it was: the engine shows its own error.
base::Tarefa<void> usarAgora(IaLocal& ia, ModeloNoPc m) {
  try {
    auto passo = ia.usar(std::move(m));
    co_await std::move(passo);
  } catch (const std::exception&) {
  }
}

GtkWidget* dialogoDeRemocao(GtkWidget* contexto, const ModeloNoPc& m) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "ia-local-remover-dialogo");
  const std::string titulo = t("Remover do PC?");
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(conteudo), 16);
  gtk_box_set_spacing(GTK_BOX(conteudo), 10);
  gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name("user-trash-symbolic", GTK_ICON_SIZE_DIALOG), FALSE,
                     FALSE, 0);
  GtkWidget* rotulo = rotuloEstilizado(titulo, "font-weight: bold; font-size: 16px;", false);
  gtk_box_pack_start(GTK_BOX(conteudo), rotulo, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(
      preencher(t("{nome} ({n} GB) sai da pasta de modelos. Dá para baixar de novo pelo catálogo."),
                {{"nome", m.nome}, {"n", gb(m.tamanho)}})
          .c_str());
  gtk_widget_set_name(texto, "ia-local-remover-texto");
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 52);
  gtk_box_pack_start(GTK_BOX(conteudo), texto, FALSE, FALSE, 0);
  GtkWidget* nao = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  nomear(nao, "ia-local-remover-cancelar", t("Cancelar"));
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Remover"), GTK_RESPONSE_ACCEPT);
  nomear(sim, "ia-local-remover-confirmar", t("Remover"));
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  // A stray Enter never deletes a model.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(nao);
  return d;
}

// The removal runs once confirmed even if the page closes meanwhile; only the
// notice needs the page.
base::Tarefa<void> remover(std::weak_ptr<EstadoDaPaginaIaLocal> vida, IaLocal& ia, ModeloNoPc m) {
  GtkWidget* contexto = nullptr;
  if (auto p = vida.lock(); p && p->mostrada()) contexto = p->raiz;
  GtkWidget* d = dialogoDeRemocao(contexto, m);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (resposta != GTK_RESPONSE_ACCEPT) co_return;
  bool removido = false;
  try {
    auto passo = ia.remover(std::move(m));
    removido = co_await std::move(passo);
  } catch (const std::exception&) {
    removido = false;
  }
  if (auto p = vida.lock(); p && p->mostrada())
    p->aviso(removido ? t("Modelo removido.") : t("Não consegui remover este modelo."));
}

GtkWidget* linhaModeloNoPc(EstadoDaPaginaIaLocal& p, const ModeloNoPc& m) {
  IaLocal& ia = p.ia;
  const std::string apelido = m.apelido();
  const auto veredito = ia.veredito(ia.especificacaoDe(m));
  const bool ativo = m.caminho == ia.config().modeloAtivo;

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("ia-local-modelo-" + apelido).c_str());
  gtk_widget_set_margin_top(linha, 10);
  gtk_widget_set_margin_bottom(linha, 10);
  gtk_box_pack_start(GTK_BOX(linha), logoComOrigem(p, m), FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* nome = rotulo(m.nome, "ia-local-ml-nome");
  gtk_widget_set_name(nome, ("ia-local-modelo-nome-" + apelido).c_str());
  gtk_widget_set_tooltip_text(nome, m.nome.c_str());
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  GtkWidget* detalhes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* det = apagado(
      rotulo(std::string(origemDe(m.origem).rotulo) + " · " + gb(m.tamanho) + " GB", "ia-local-ml-miudo"));
  gtk_widget_set_name(det, ("ia-local-modelo-detalhe-" + apelido).c_str());
  gtk_box_pack_start(GTK_BOX(detalhes), det, FALSE, FALSE, 0);
  GtkWidget* selo = SeloCabimento(veredito);
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(detalhes), selo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), detalhes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  if (m.origem == OrigemDoModelo::zerezi) {
    const std::string dica = ativo ? t("Em uso — escolha outro modelo antes de remover") : t("Remover do PC");
    GtkWidget* lixo = gtk::botaoDeIcone("user-trash-symbolic", ("ia-local-remover-" + apelido).c_str(), dica.c_str());
    atk_object_set_name(gtk_widget_get_accessible(lixo), (t("Remover do PC") + std::string(" ") + m.nome).c_str());
    gtk_widget_set_valign(lixo, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(lixo, !ativo);
    if (!ativo) {
      auto vida = p.weak_from_this();
      gtk::aoClicar(lixo, [vida, &ia, m] { base::disparar(remover(vida, ia, m), "remover um modelo local"); });
    }
    gtk_box_pack_end(GTK_BOX(linha), lixo, FALSE, FALSE, 0);
  }

  if (ativo) {
    GtkWidget* uso = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(uso, ("ia-local-em-uso-" + apelido).c_str());
    gtk_widget_set_valign(uso, GTK_ALIGN_CENTER);
    classe(uso, "ia-local-ml-em-uso");
    GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
    gtk_box_pack_start(GTK_BOX(uso), classe(marca, "ia-local-ml-verde"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(uso), gtk_label_new(t("Em uso")), FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(linha), uso, FALSE, FALSE, 0);
  } else {
    GtkWidget* b = gtk_button_new_with_label(t("Usar"));
    nomear(b, "ia-local-usar-" + apelido, std::string(t("Usar")) + " " + m.nome);
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(b, !(veredito && veredito->selo == Selo::naoCabe));
    gtk::aoClicar(b, [&ia, m] { base::disparar(usarAgora(ia, m), "usar um modelo local"); });
    gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  return linha;
}

GtkWidget* vazio(EstadoDaPaginaIaLocal& p) {
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(bloco, "ia-local-modelos-vazio");
  gtk_widget_set_margin_top(bloco, 18);
  gtk_widget_set_margin_bottom(bloco, 18);
  GtkWidget* icone = apagado(gtk_image_new_from_icon_name("folder-download-symbolic", GTK_ICON_SIZE_INVALID));
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 36);
  gtk_box_pack_start(GTK_BOX(bloco), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(t("Nenhum modelo ainda. Escolha um no catálogo."));
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_widget_set_margin_top(texto, 8);
  gtk_box_pack_start(GTK_BOX(bloco), texto, FALSE, FALSE, 0);
  GtkWidget* abrir = gtk_button_new();
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("system-search-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Abrir o catálogo")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(abrir), dentro);
  nomear(abrir, "ia-local-abrir-catalogo", t("Abrir o catálogo"));
  gtk_widget_set_halign(abrir, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(abrir, 12);
  classe(abrir, "ia-local-ml-tonal");
  auto vida = p.weak_from_this();
  gtk::aoClicar(abrir, [vida] {
    if (auto pp = vida.lock()) pp->irPara(AbaDaIaLocal::catalogo);
  });
  gtk_box_pack_start(GTK_BOX(bloco), abrir, FALSE, FALSE, 0);
  return bloco;
}

// Fields apart by a separator no name holds.
void juntar(std::string&) {}
template <typename T, typename... R> void juntar(std::string& a, const T& v, const R&... resto) {
  a += '\x1f';
  if constexpr (std::is_arithmetic_v<T>)
    a += std::to_string(v);
  else
    a += v;
  juntar(a, resto...);
}

// Everything the card shows: each row's file, origin, size, fit and logo, the
// active model and the language; a change to any of them builds it again.
std::string assinaturaDosModelos(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  std::string a = Idioma::atual();
  juntar(a, ia.config().modeloAtivo);
  std::map<std::string, const ModeloParaBaixar*> doCatalogo;
  for (const auto& m : ia.catalogo)
    for (const auto& arq : m.arquivos) doCatalogo.emplace(ultimoSegmento(arq.nome), &m);
  for (const auto& m : ia.modelosNoPc()) {
    juntar(a, m.caminho, m.nome, static_cast<int>(m.origem), m.tamanho);
    const auto it = doCatalogo.find(m.nome);
    const ModeloParaBaixar* achado = it == doCatalogo.end() ? nullptr : it->second;
    const std::string familia = achado ? achado->familia : familiaPeloNome(m.nome);
    juntar(a, familia, achado && !achado->logo.empty() ? achado->logo : ia.logoDe(familia),
           static_cast<long long>(corDaFamilia(p, familia).value_or(0x1000000)));
    if (const auto v = ia.veredito(ia.especificacaoDe(m)))
      juntar(a, static_cast<int>(v->selo), v->explicacao);
    else
      juntar(a, "-");
  }
  return a;
}

GtkWidget* cartaoDosModelos(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  GtkWidget* procurar = gtk::botaoDeIcone("view-refresh-symbolic", "ia-local-procurar", t("Procurar de novo"));
  gtk::aoClicar(procurar, [&ia] { base::disparar(ia.atualizarModelosNoPc(), "procurar modelos locais"); });

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  const auto& modelos = ia.modelosNoPc();
  if (modelos.empty()) gtk_box_pack_start(GTK_BOX(corpo), vazio(p), FALSE, FALSE, 0);
  for (std::size_t i = 0; i < modelos.size(); ++i) {
    if (i > 0) gtk_box_pack_start(GTK_BOX(corpo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), linhaModeloNoPc(p, modelos[i]), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
  GtkWidget* cartao = CartaoLocal({.icone = "drive-harddisk-symbolic",
                      .titulo = t("Modelos no seu PC"),
                      .subtitulo = t("Inclui os que você já tem no LM Studio e no Ollama — usados no lugar, sem copiar."),
                      .acao = procurar,
                      .filhos = {corpo},
                      .chave = "ia-local-modelos-no-pc"});
  gtk_widget_set_name(cartao, "ia-local-modelos-no-pc");
  return cartao;
}

std::string rotuloDoDownload(EstadoDoDownload e) {
  switch (e) {
  case EstadoDoDownload::naFila: return t("Na fila");
  case EstadoDoDownload::baixando: return t("Baixando do Hugging Face…");
  case EstadoDoDownload::conferindo: return t("Conferindo o arquivo (SHA-256)…");
  case EstadoDoDownload::pausado: return t("Pausado — continua de onde parou");
  case EstadoDoDownload::concluido: return t("Pronto");
  case EstadoDoDownload::erro: return t("Parou com erro");
  }
  return {};
}

GtkWidget* botaoDoDownload(const std::string& nome, const std::string& rotulo, const std::string& modelo,
                           std::function<void()> acao) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  nomear(b, nome, rotulo + " " + modelo);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk::aoClicar(b, std::move(acao));
  return b;
}

std::string numerosDe(const Download& d) {
  std::string numeros = gb(d.baixados) + " / " + gb(d.total()) + " GB";
  if (d.estado == EstadoDoDownload::baixando && d.velocidade > 0)
    numeros += " · " + umaDecimal(d.velocidade / kMiB) + " MB/s";
  return numeros;
}

double fracaoDe(const Download& d) {
  const std::int64_t total = d.total();
  return total > 0 ? std::clamp(static_cast<double>(d.baixados) / static_cast<double>(total), 0.0, 1.0) : 0.0;
}

// A block follows its record's bytes and speed itself, so the card that
// holds it is kept while only those change.
struct Seguidor {
  IaLocal* ia;
  std::string id;
  GtkWidget* barra;
  GtkWidget* numeros;
  base::Ouvivel::Id ouvinte = 0;

  void mostrar() const {
    const auto d = ia->baixador().porId(id);
    if (!d) return;
    const std::string texto = numerosDe(*d);
    if (texto != gtk_label_get_text(GTK_LABEL(numeros))) gtk_label_set_text(GTK_LABEL(numeros), texto.c_str());
    const double fracao = fracaoDe(*d);
    if (fracao != gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)))
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), fracao);
  }
};

void seguirProgresso(IaLocal& ia, GtkWidget* bloco, const std::string& id, GtkWidget* barra, GtkWidget* numeros) {
  auto* s = new Seguidor{&ia, id, barra, numeros};
  s->ouvinte = ia.baixador().adicionarOuvinte([s] { s->mostrar(); });
  g_signal_connect(bloco, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* s = static_cast<Seguidor*>(d);
                     s->ia->baixador().removerOuvinte(s->ouvinte);
                     delete s;
                   }),
                   s);
}

GtkWidget* blocoDoDownload(IaLocal& ia, const Download& d) {
  const std::string id = d.modelo.id;
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(bloco, ("ia-local-download-" + id).c_str());
  gtk_widget_set_margin_bottom(bloco, 10);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), rotulo(d.modelo.nome, "ia-local-ml-nome"), TRUE, TRUE, 0);
  GtkWidget* bytes = apagado(rotulo(numerosDe(d), "ia-local-ml-miudo", false));
  gtk_widget_set_name(bytes, ("ia-local-download-numeros-" + id).c_str());
  gtk_box_pack_end(GTK_BOX(topo), bytes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), topo, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, ("ia-local-download-barra-" + id).c_str());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), fracaoDe(d));
  atk_object_set_name(gtk_widget_get_accessible(barra), d.modelo.nome.c_str());
  classe(barra, "ia-local-ml-barra");
  gtk_widget_set_margin_top(barra, 6);
  gtk_box_pack_start(GTK_BOX(bloco), barra, FALSE, FALSE, 0);

  GtkWidget* base = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_top(base, 4);
  GtkWidget* estado = d.erro.empty() ? apagado(rotulo(rotuloDoDownload(d.estado), "ia-local-ml-miudo"))
                                     : rotulo(d.erro, "ia-local-ml-erro");
  gtk_widget_set_name(estado, ("ia-local-download-estado-" + id).c_str());
  gtk_widget_set_tooltip_text(estado, gtk_label_get_text(GTK_LABEL(estado)));
  gtk_box_pack_start(GTK_BOX(base), estado, TRUE, TRUE, 0);
  const bool andando = d.estado == EstadoDoDownload::baixando || d.estado == EstadoDoDownload::naFila ||
                       d.estado == EstadoDoDownload::conferindo;
  GtkWidget* cancelar = botaoDoDownload("ia-local-cancelar-" + id, t("Cancelar"), d.modelo.nome, [&ia, id] {
    base::disparar(ia.cancelarDownload(id), "cancelar um download");
  });
  gtk_box_pack_end(GTK_BOX(base), cancelar, FALSE, FALSE, 0);
  if (andando)
    gtk_box_pack_end(GTK_BOX(base), botaoDoDownload("ia-local-pausar-" + id, t("Pausar"), d.modelo.nome,
                                                    [&ia, id] { ia.baixador().pausar(id); }),
                     FALSE, FALSE, 0);
  else
    gtk_box_pack_end(GTK_BOX(base), botaoDoDownload("ia-local-continuar-" + id, t("Continuar"), d.modelo.nome,
                                                    [&ia, id] { ia.baixador().retomar(id); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), base, FALSE, FALSE, 0);
  seguirProgresso(ia, bloco, id, barra, bytes);
  return bloco;
}

} // namespace modelos_aba

Secoes secoesDosModelos(EstadoDaPaginaIaLocal& p) {
  Secoes s{p.guardada("modelos-no-pc", modelos_aba::assinaturaDosModelos(p),
                      [&p] { return modelos_aba::cartaoDosModelos(p); })};
  if (temDownloads(p.ia))
    s.push_back(p.guardada("modelos-downloads", assinaturaDosDownloads(p.ia), [&p] { return cartaoDeDownloads(p); }));
  s.push_back(p.guardada("modelos-sugestao", assinaturaDaSugestao(p), [&p] { return cartaoDaSugestao(p); }));
  return s;
}

std::string assinaturaDosDownloads(IaLocal& ia) {
  std::string a = Idioma::atual();
  for (const auto& d : ia.baixador().downloads) {
    if (!d || d->estado == EstadoDoDownload::concluido) continue;
    modelos_aba::juntar(a, d->modelo.id, d->modelo.nome, static_cast<int>(d->estado), d->erro, d->total());
  }
  return a;
}

bool temDownloads(IaLocal& ia) {
  const auto& ds = ia.baixador().downloads;
  return std::any_of(ds.begin(), ds.end(), [](const auto& d) { return d && d->estado != EstadoDoDownload::concluido; });
}

GtkWidget* cartaoDeDownloads(EstadoDaPaginaIaLocal& p) {
  std::vector<GtkWidget*> blocos;
  // A copy: a button's action may change the list while this runs.
  const auto downloads = p.ia.baixador().downloads;
  for (const auto& d : downloads)
    if (d && d->estado != EstadoDoDownload::concluido) blocos.push_back(modelos_aba::blocoDoDownload(p.ia, *d));
  for (GtkWidget* b : blocos) gtk_widget_show_all(b);
  GtkWidget* cartao = CartaoLocal({.icone = "folder-download-symbolic",
                      .titulo = t("Downloads"),
                      .subtitulo = std::nullopt,
                      .acao = nullptr,
                      .filhos = std::move(blocos),
                      .chave = "ia-local-downloads"});
  gtk_widget_set_name(cartao, "ia-local-downloads");
  return cartao;
}

GtkWidget* SeloCabimento(const std::optional<Veredito>& veredito) {
  if (!veredito) {
    // Nothing to show, at no size.
    GtkWidget* nada = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(nada, "ia-local-cabimento-vazio");
    gtk_widget_set_no_show_all(nada, TRUE);
    return nada;
  }
  const char* marca = "•";
  const char* classe = "";
  switch (veredito->selo) {
  case Selo::liso:
    marca = "🟢";
    classe = "liso";
    break;
  case Selo::lento:
    marca = "🟡";
    classe = "lento";
    break;
  case Selo::naoCabe:
    marca = "🔴";
    classe = "nao-cabe";
    break;
  }
  GtkWidget* pilula = modelos_aba::classe(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0), "ia-local-ml-selo");
  gtk_widget_set_name(pilula, "ia-local-cabimento");
  gtk_style_context_add_class(gtk_widget_get_style_context(pilula), classe);
  GtkWidget* texto = gtk_label_new((std::string(marca) + " " + veredito->rotulo()).c_str());
  gtk_widget_set_name(texto, "ia-local-cabimento-texto");
  gtk_box_pack_start(GTK_BOX(pilula), texto, FALSE, FALSE, 0);
  if (!veredito->explicacao.empty()) gtk_widget_set_tooltip_text(pilula, veredito->explicacao.c_str());
  gtk_widget_show_all(pilula);
  return pilula;
}

GtkWidget* Contador(int n) {
  GtkWidget* r = modelos_aba::rotulo(std::to_string(n), "ia-local-ml-contador", false);
  gtk_widget_set_name(r, "ia-local-contador");
  gtk_widget_set_valign(r, GTK_ALIGN_CENTER);
  gtk_widget_show(r);
  return r;
}

} // namespace zerezi
