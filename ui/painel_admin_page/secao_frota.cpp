// The agent fleet: counters, one row per agent with its picture, switch and
// actions menu, the agent editor with its engine pin, and the picture change.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "app/chat/midias/codificador_jpeg.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/painel_admin_page/formulario_do_painel.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi::painel_admin {

namespace secao_frota_detalhe {

constexpr std::size_t kLimiteDaFoto = 300000;
constexpr int kLadoDaFoto = 480;
constexpr int kQualidadeDaFoto = 75;

using AlvoDaChave = std::pair<std::weak_ptr<Painel>, std::string>;
using Pixbuf = base::ObjetoG<GdkPixbuf>;

std::string idDe(const json& agente) {
  return agente.contains("id") && !agente["id"].is_null() ? textoDe(agente["id"]) : "";
}

std::string minusculasAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool fixavel(const json& agente) { return !(agente.contains("motor_fixavel") && agente["motor_fixavel"] == false); }

void avisar(Painel& p, const std::string& texto) {
  if (!p.raiz) return;
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(p.raiz, std::move(a));
}

// The picture's bytes from a data address; none when it does not decode.
std::optional<std::vector<guchar>> bytesDaFoto(const std::string& foto) {
  const auto virgula = foto.rfind(',');
  if (virgula == std::string::npos) return std::nullopt;
  const std::string b64 = foto.substr(virgula + 1);
  for (char c : b64)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
  gsize n = 0;
  guchar* dados = g_base64_decode(b64.c_str(), &n);
  std::vector<guchar> r(dados, dados + n);
  g_free(dados);
  if (r.empty()) return std::nullopt;
  return r;
}

GdkPixbuf* pixbufDeBytes(const std::vector<guchar>& bytes, int lado) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(l, lado, lado);
  bool ok = gdk_pixbuf_loader_write(l, bytes.data(), bytes.size(), nullptr);
  ok = gdk_pixbuf_loader_close(l, nullptr) && ok;
  GdkPixbuf* r = ok ? gdk_pixbuf_loader_get_pixbuf(l) : nullptr;
  if (r) g_object_ref(r);
  g_object_unref(l);
  return r;
}

gboolean desenharAvatar(GtkWidget* w, cairo_t* cr, gpointer) {
  auto* img = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(w), "foto"));
  if (!img) return FALSE;
  const double l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
  cairo_arc(cr, l / 2, a / 2, std::min(l, a) / 2, 0, 2 * M_PI);
  cairo_clip(cr);
  gtk::pintarCobrindo(cr, img, l, a);
  return FALSE;
}

GtkWidget* areaDaFoto(GdkPixbuf* img) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "agente-foto");
  gtk_widget_set_size_request(area, 32, 32);
  if (img) g_object_set_data_full(G_OBJECT(area), "foto", img, g_object_unref);
  g_signal_connect(area, "draw", G_CALLBACK(desenharAvatar), nullptr);
  return area;
}

// Agents' pictures decoded once, by their "foto" text: every redraw of the
// page (a keystroke in the filter) draws from here instead of decoding
// again. Web pictures are fetched and decoded off the loop.
struct FotoDoAgente {
  bool pronta = false;
  Pixbuf img; // none: it did not come or does not decode
  std::vector<WidgetVivo> esperando;
};
std::map<std::string, FotoDoAgente>& fotosDosAgentes() {
  static std::map<std::string, FotoDoAgente> m;
  return m;
}
// The entry of one picture; pictures no row waits for go once there are many
// (a picture changed again and again leaves its old data addresses behind).
FotoDoAgente& fotoDoAgente(const std::string& foto) {
  auto& m = fotosDosAgentes();
  if (m.size() > 256 && !m.count(foto))
    for (auto it = m.begin(); it != m.end();) it = it->second.pronta ? m.erase(it) : std::next(it);
  return m[foto];
}

base::Tarefa<void> buscarFoto(std::string endereco) {
  GdkPixbuf* img = nullptr;
  try {
    auto pedido = transporte::pedirTexto("GET", endereco, {}, std::chrono::seconds(20));
    const transporte::RespostaHttp r = co_await std::move(pedido);
    if (r.status >= 200 && r.status < 300 && !r.corpo.empty() && r.corpo.size() <= 5 * 1024 * 1024) {
      auto decodificar = base::emTrabalhador(
          [b = std::vector<guchar>(r.corpo.begin(), r.corpo.end())] { return pixbufDeBytes(b, 64); });
      img = co_await std::move(decodificar);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {}
  FotoDoAgente& f = fotosDosAgentes()[endereco];
  f.pronta = true;
  f.img.reset(img);
  const auto esperando = std::exchange(f.esperando, {});
  // Without a picture after all the icon character stays.
  if (!f.img) co_return;
  for (const WidgetVivo& w : esperando)
    if (GtkWidget* area = w.get()) {
      g_object_set_data_full(G_OBJECT(area), "foto", g_object_ref(f.img.get()), g_object_unref);
      if (auto* emoji = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(area), "emoji")))
        gtk_widget_set_visible(emoji, FALSE);
      gtk_widget_set_visible(area, TRUE);
    }
}

GtkWidget* emojiDe(const json& agente) {
  GtkWidget* l = gtk_label_new(txt(agente, {"emoji"}, "✦").c_str());
  gtk_widget_set_name(l, "agente-emoji");
  gtk_widget_set_size_request(l, 32, 32);
  estiloLocal(l, "font-size: 16px; border-radius: 16px; background-color: alpha(@theme_selected_bg_color, 0.12);");
  return l;
}

// A round picture, or the agent's icon character without one.
GtkWidget* avatar(const json& agente) {
  const std::string foto = base::aparar(txt(agente, {"foto"}, ""));
  if (foto.rfind("data:image/", 0) == 0 && foto.find(',') != std::string::npos) {
    FotoDoAgente& f = fotoDoAgente(foto);
    if (!f.pronta) {
      f.pronta = true;
      if (auto bytes = bytesDaFoto(foto)) f.img.reset(pixbufDeBytes(*bytes, 64));
    }
    return f.img ? areaDaFoto(static_cast<GdkPixbuf*>(g_object_ref(f.img.get()))) : emojiDe(agente);
  }
  if (foto.rfind("https://", 0) == 0 || foto.rfind("http://", 0) == 0) {
    FotoDoAgente& f = fotoDoAgente(foto);
    if (f.pronta)
      return f.img ? areaDaFoto(static_cast<GdkPixbuf*>(g_object_ref(f.img.get()))) : emojiDe(agente);
    // While it comes the icon shows; the picture replaces it when it arrives.
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* area = areaDaFoto(nullptr);
    GtkWidget* emoji = emojiDe(agente);
    gtk_box_pack_start(GTK_BOX(caixa), area, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), emoji, FALSE, FALSE, 0);
    gtk_widget_set_no_show_all(area, TRUE);
    g_object_set_data(G_OBJECT(area), "emoji", emoji);
    const bool primeira = f.esperando.empty();
    f.esperando.emplace_back(area);
    if (primeira) base::disparar(buscarFoto(foto), "buscar a imagem de um agente");
    return caixa;
  }
  return emojiDe(agente);
}

// Decoded, fitted in the square keeping its shape, flattened over white and
// encoded as a JPEG. Pure: runs on a worker.
std::vector<std::uint8_t> fotoEmJpeg(const std::string& caminho) {
  GError* erro = nullptr;
  Pixbuf lida(gdk_pixbuf_new_from_file(caminho.c_str(), &erro));
  if (erro) g_error_free(erro);
  if (!lida) throw std::invalid_argument("imagem ilegível");
  Pixbuf img(gdk_pixbuf_apply_embedded_orientation(lida.get()));
  if (!img) throw std::invalid_argument("imagem ilegível");
  int w = gdk_pixbuf_get_width(img.get()), h = gdk_pixbuf_get_height(img.get());
  if (std::max(w, h) > kLadoDaFoto) {
    const double f = static_cast<double>(kLadoDaFoto) / std::max(w, h);
    w = std::clamp(static_cast<int>(std::lround(w * f)), 1, kLadoDaFoto);
    h = std::clamp(static_cast<int>(std::lround(h * f)), 1, kLadoDaFoto);
    img = Pixbuf(gdk_pixbuf_scale_simple(img.get(), w, h, GDK_INTERP_BILINEAR));
    if (!img) throw std::invalid_argument("imagem ilegível");
  }
  Pixbuf opaca(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
  if (!opaca) throw std::invalid_argument("imagem ilegível");
  gdk_pixbuf_fill(opaca.get(), 0xFFFFFFFF);
  gdk_pixbuf_composite(img.get(), opaca.get(), 0, 0, w, h, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255);
  return imagem_compacta::codificarJpeg(gdk_pixbuf_read_pixels(opaca.get()), w, h,
                                        gdk_pixbuf_get_rowstride(opaca.get()), kQualidadeDaFoto,
                                        imagem_compacta::Croma::metade);
}

base::Tarefa<void> alterarAvatar(std::shared_ptr<Painel> p, std::string id) {
  if (!p->raiz) co_return;
  auto escolha = largura::escolherNoSistema(p->raiz, t("Alterar imagem"), largura::EscolhaNoSistema::arquivo,
                                            std::string(t("Imagens")), {},
                                            {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"});
  const std::optional<std::string> caminho = co_await std::move(escolha);
  if (!caminho || !p->aberta) co_return;
  auto envio = enviarAvatar(p, id, *caminho);
  co_await std::move(envio);
}

// The fleet's default engine as the entry for following the fleet names it.
std::string rotuloDaFrota(const Painel& p) {
  std::string padrao = txt(p.dados, {"motor_padrao"}, "");
  if (padrao.empty()) padrao = t("brenlo");
  return std::string(t("Seguir a frota")) + " (" + padrao + ")";
}

base::Tarefa<void> editar(std::shared_ptr<Painel> p, std::optional<json> agente) {
  if (!p->aberta || !p->raiz) co_return;
  const bool novo = !agente;
  const json a = agente.value_or(json::object());
  const std::string id = idDe(a);
  GtkWidget* coluna = nullptr;
  GtkWidget* d =
      formulario::dialogo(p->raiz, "agente-editor", novo ? t("Adicionar agente") : t("Editar agente"), &coluna);
  GtkWidget* campoId = formulario::linha(coluna, "agente-campo-id", t("Identificador"), txt(a, {"id"}, ""), novo);
  GtkWidget* nome = formulario::linha(coluna, "agente-campo-nome", t("Nome"), txt(a, {"nome"}, ""));
  GtkWidget* emoji = formulario::linha(coluna, "agente-campo-emoji", t("Ícone"), txt(a, {"emoji"}, "✦"));
  GtkWidget* tipo = formulario::linha(coluna, "agente-campo-tipo", t("Tipo"), txt(a, {"tipo"}, "persona"));
  GtkWidget* grupo = formulario::linha(coluna, "agente-campo-grupo", t("Grupo"), txt(a, {"grupo"}, "bastidores"));
  GtkWidget* desc =
      formulario::texto(coluna, "agente-campo-desc", t("Descrição"), txt(a, {"desc", "descricao"}, ""), 2, 4);
  std::string cuida;
  if (a.contains("cuida_de") && a["cuida_de"].is_array())
    for (const json& c : a["cuida_de"]) cuida += (cuida.empty() ? "" : ", ") + textoDe(c);
  GtkWidget* responsabilidades = formulario::linha(coluna, "agente-campo-cuida", t("Responsabilidades"), cuida);

  // The engine choice: the fleet first, then the engines offered, the
  // agent's own in front when the list lacks it.
  const std::string motorAntes = txt(a, {"motor"}, "");
  std::vector<std::string> motores;
  if (p->dados.contains("motores_disponiveis") && p->dados["motores_disponiveis"].is_array())
    for (const json& m : p->dados["motores_disponiveis"]) motores.push_back(textoDe(m));
  if (!motorAntes.empty() && std::find(motores.begin(), motores.end(), motorAntes) == motores.end())
    motores.insert(motores.begin(), motorAntes);
  GtkWidget* escolhaDoMotor = nullptr;
  const bool comMotor = !novo && fixavel(a) && !motores.empty();
  if (comMotor) {
    GtkWidget* r = gtk_label_new(t("Motor"));
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
    escolhaDoMotor = gtk_combo_box_text_new();
    gtk_widget_set_name(escolhaDoMotor, "agente-campo-motor");
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(escolhaDoMotor), "", rotuloDaFrota(*p).c_str());
    for (const std::string& m : motores)
      gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(escolhaDoMotor), m.c_str(), m.c_str());
    if (motorAntes.empty() || !gtk_combo_box_set_active_id(GTK_COMBO_BOX(escolhaDoMotor), motorAntes.c_str()))
      gtk_combo_box_set_active(GTK_COMBO_BOX(escolhaDoMotor), 0);
    atk_object_set_name(gtk_widget_get_accessible(escolhaDoMotor), t("Motor"));
    gtk_box_pack_start(GTK_BOX(coluna), escolhaDoMotor, FALSE, FALSE, 0);
    GtkWidget* apoio = gtk_label_new(t("Se o motor escolhido falhar, a brenlo continua atrás — o agente não para."));
    gtk_label_set_xalign(GTK_LABEL(apoio), 0);
    gtk_label_set_line_wrap(GTK_LABEL(apoio), TRUE);
    gtk_label_set_lines(GTK_LABEL(apoio), 2);
    gtk_label_set_ellipsize(GTK_LABEL(apoio), PANGO_ELLIPSIZE_END);
    estiloLocal(apoio, "font-size: 0.85em; opacity: 0.7;");
    gtk_box_pack_start(GTK_BOX(coluna), apoio, FALSE, FALSE, 0);
  }

  GtkWidget* linhaVisivel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_top(linhaVisivel, 8);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* rv = gtk_label_new(t("Visível no catálogo"));
  gtk_label_set_xalign(GTK_LABEL(rv), 0);
  gtk_box_pack_start(GTK_BOX(textos), rv, FALSE, FALSE, 0);
  GtkWidget* sv = gtk_label_new(t("Desative para ocultar sem apagar o cadastro."));
  gtk_label_set_xalign(GTK_LABEL(sv), 0);
  gtk_label_set_line_wrap(GTK_LABEL(sv), TRUE);
  estiloLocal(sv, "font-size: 0.85em; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(textos), sv, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaVisivel), textos, TRUE, TRUE, 0);
  GtkWidget* visivel = gtk_switch_new();
  gtk_widget_set_name(visivel, "agente-campo-visivel");
  gtk_widget_set_valign(visivel, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(visivel), !(a.contains("visivel") && a["visivel"] == false));
  atk_object_set_name(gtk_widget_get_accessible(visivel), t("Visível no catálogo"));
  gtk_box_pack_end(GTK_BOX(linhaVisivel), visivel, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaVisivel, FALSE, FALSE, 0);

  gtk_widget_show_all(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_OK || !p->aberta) co_return;

  json mapa = json::object();
  const std::string idDigitado = base::aparar(gtk::textoDoCampo(campoId));
  if (novo) mapa["id"] = idDigitado;
  mapa["nome"] = base::aparar(gtk::textoDoCampo(nome));
  mapa["emoji"] = base::aparar(gtk::textoDoCampo(emoji));
  mapa["tipo"] = base::aparar(gtk::textoDoCampo(tipo));
  mapa["grupo"] = base::aparar(gtk::textoDoCampo(grupo));
  mapa["desc"] = base::aparar(gtk::textoDaVista(desc));
  mapa["cuida_de"] = base::aparar(gtk::textoDoCampo(responsabilidades));
  mapa["visivel"] = static_cast<bool>(gtk_switch_get_active(GTK_SWITCH(visivel)));
  if (novo) mapa["probe_tipo"] = "online";
  std::optional<std::string> motorDepois;
  if (escolhaDoMotor) {
    const char* escolhido = gtk_combo_box_get_active_id(GTK_COMBO_BOX(escolhaDoMotor));
    motorDepois = escolhido ? escolhido : "";
  }
  if (novo) {
    auto acao = p->agir("add", json{{"agent", mapa}}, "agente:" + idDigitado);
    co_await std::move(acao);
    co_return;
  }
  auto acao = p->agir("edit", json{{"id", id}, {"agent", mapa}}, "agente:" + id);
  co_await std::move(acao);
  // The pin goes after the edit has ended, notice and reload included,
  // whether the edit went through or not.
  if (motorDepois && *motorDepois != motorAntes && p->aberta) {
    auto pino = p->agir("motor_agente", json{{"agente", minusculasAscii(id)}, {"motor", *motorDepois}}, "motor:" + id,
                        "motores");
    co_await std::move(pino);
  }
}

void abrirEditor(Painel& p, std::optional<json> agente) {
  base::disparar(editar(p.shared_from_this(), std::move(agente)), "editar um agente");
}

// The actions menu: a popover of flat buttons, reachable by keyboard.
GtkWidget* menuDeAcoes(Painel& p, const json& agente) {
  const std::string id = idDe(agente);
  GtkWidget* botao = gtk_menu_button_new();
  gtk_widget_set_name(botao, ("agente-acoes-" + id).c_str());
  gtk_button_set_label(GTK_BUTTON(botao), t("Ações"));
  const std::string nomeAcessivel = std::string(t("Ações")) + " · " + txt(agente, {"nome", "name", "id"});
  atk_object_set_name(gtk_widget_get_accessible(botao), nomeAcessivel.c_str());
  GtkWidget* pop = gtk_popover_new(botao);
  gtk_widget_set_name(pop, ("agente-menu-" + id).c_str());
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
  std::weak_ptr<Painel> fraca = p.weak_from_this();
  auto entrada = [&](const char* nome, const char* rotulo, std::function<void(Painel&)> f) {
    GtkWidget* b = gtk_model_button_new();
    g_object_set(b, "text", rotulo, nullptr);
    gtk_widget_set_name(b, (std::string(nome) + id).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), rotulo);
    gtk::aoClicar(b, [fraca, f, pop] {
      gtk_popover_popdown(GTK_POPOVER(pop));
      if (auto q = fraca.lock(); q && q->aberta) f(*q);
    });
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  };
  if (p.pode("edit")) entrada("agente-editar-", t("Editar"), [agente](Painel& q) { abrirEditor(q, agente); });
  if (p.pode("avatar"))
    entrada("agente-avatar-", t("Alterar imagem"), [id](Painel& q) {
      base::disparar(alterarAvatar(q.shared_from_this(), id), "alterar a imagem de um agente");
    });
  gtk_widget_show_all(coluna);
  gtk_container_add(GTK_CONTAINER(pop), coluna);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(botao), pop);
  return botao;
}

GtkWidget* acoes(Painel& p, const json& agente) {
  const std::string id = idDe(agente);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (p.pode("toggle") && agente.contains("controlavel") && agente["controlavel"] == true) {
    GtkWidget* chave = gtk_switch_new();
    gtk_widget_set_name(chave, ("agente-ligar-" + id).c_str());
    gtk_switch_set_active(GTK_SWITCH(chave), !(agente.contains("enabled") && agente["enabled"] == false));
    gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(chave, p.ocupado.empty());
    const std::string rotulo = std::string(t("Ligar ou desligar")) + " " + txt(agente, {"nome", "name", "id"});
    atk_object_set_name(gtk_widget_get_accessible(chave), rotulo.c_str());
    gtk_widget_set_tooltip_text(chave, t("Ligar ou desligar"));
    g_signal_connect_data(
        chave, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean, gpointer d) -> gboolean {
          depois([alvo = *static_cast<AlvoDaChave*>(d)] {
            if (auto q = alvo.first.lock(); q && q->aberta)
              base::disparar(q->agir("toggle", json{{"id", alvo.second}}, "agente:" + alvo.second),
                             "ligar ou desligar um agente");
          });
          return TRUE;
        }),
        new AlvoDaChave(p.weak_from_this(), id), [](gpointer d, GClosure*) { delete static_cast<AlvoDaChave*>(d); },
        GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(caixa), chave, FALSE, FALSE, 0);
  }
  if (p.ocupado == "agente:" + id) {
    GtkWidget* giro = gtk::giroDeCarregamento(("agente-ocupado-" + id).c_str(), t("Salvando..."));
    gtk_widget_set_size_request(giro, 18, 18);
    gtk_box_pack_start(GTK_BOX(caixa), giro, FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(caixa), menuDeAcoes(p, agente), FALSE, FALSE, 0);
  }
  return caixa;
}

} // namespace secao_frota_detalhe

std::optional<std::string> enderecoDaFoto(const std::vector<std::uint8_t>& jpeg) {
  if (jpeg.size() > secao_frota_detalhe::kLimiteDaFoto) return std::nullopt;
  gchar* b64 = g_base64_encode(jpeg.data(), jpeg.size());
  std::string r = std::string("data:image/jpeg;base64,") + b64;
  g_free(b64);
  return r;
}

base::Tarefa<void> enviarAvatar(std::shared_ptr<Painel> p, std::string id, std::string caminho) {
  using namespace secao_frota_detalhe;
  std::optional<std::vector<std::uint8_t>> jpeg;
  try {
    auto trabalho = base::emTrabalhador([caminho] { return fotoEmJpeg(caminho); });
    jpeg = co_await std::move(trabalho);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {}
  if (!p->aberta) co_return;
  if (!jpeg) {
    avisar(*p, t("Não consegui ler esta imagem."));
    co_return;
  }
  std::optional<std::string> dataurl = enderecoDaFoto(*jpeg);
  if (!dataurl) {
    avisar(*p, t("A imagem continua grande demais. Escolha outra."));
    co_return;
  }
  auto acao = p->agir("avatar", json{{"id", id}, {"dataurl", std::move(*dataurl)}}, "avatar:" + id);
  co_await std::move(acao);
}

std::vector<GtkWidget*> desenharFrota(Painel& p) {
  using namespace secao_frota_detalhe;
  auto agentes = p.lista("agents");
  if (agentes.empty()) agentes = p.lista("itens");
  const auto visiveis = p.filtrar(agentes);
  std::vector<std::pair<std::string, std::string>> pares = {
      {txt(p.dados, {"total"}, std::to_string(agentes.size())), t("agentes")},
      {std::to_string(visiveis.size()), t("visíveis")}};
  if (p.dados.contains("por_tipo") && p.dados["por_tipo"].is_object())
    for (const auto& [tipo, n] : p.dados["por_tipo"].items()) pares.emplace_back(textoDe(n), tipo);
  std::vector<GtkWidget*> vistas{p.contadores(pares)};
  if (visiveis.empty()) return vistas;
  GtkWidget* lista = linhasEditaveis(
      p, "frota-lista", visiveis,
      [&p](const json& a) {
        Linha l;
        l.leading = avatar(a);
        l.titulo = txt(a, {"nome", "name", "id"});
        l.subtitulo = txt(a, {"desc", "descricao", "papel"}, "");
        if (a.contains("visivel") && a["visivel"] == false)
          l.subtitulo =
              l.subtitulo.empty() ? t("Oculto no catálogo") : l.subtitulo + " · " + t("Oculto no catálogo");
        l.trailing = acoes(p, a);
        l.nome = "agente-linha-" + idDe(a);
        return l;
      },
      abrirEditor);
  vistas.push_back(lista);
  return vistas;
}

void adicionarAgente(Painel& p) { secao_frota_detalhe::abrirEditor(p, std::nullopt); }

} // namespace zerezi::painel_admin
