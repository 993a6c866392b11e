// The team settings tab: identity, who pays and whom the AI asks, what
// members may do, the person's own notifications, and leaving or deleting.
#include <gtk/gtk.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/aba_ajustes_privado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/ajustes_da_equipe.hpp"
#include "equipe/telas/espera_da_aba.hpp"
#include "equipe/telas/linha_de_ajuste.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/uso_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::aba_ajustes {

std::string texto(const nlohmann::json& detalhe, const char* campo) {
  auto it = detalhe.is_object() ? detalhe.find(campo) : detalhe.end();
  return detalhe.is_object() && it != detalhe.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace aba_ajustes_detalhe {

using nlohmann::json;

constexpr const char* kCss = R"(
.acao-de-ajuste { padding: 10px 16px; border-radius: 10px; }
.acao-de-ajuste label.titulo { font-weight: 600; }
.acao-de-ajuste label.subtitulo { font-size: 12px; }
.acao-de-ajuste.perigo image, .acao-de-ajuste.perigo label.titulo { color: @error_color; }
.identidade-nome { font-size: 20px; font-weight: 700; }
.botao-da-logo { border-radius: 999px; padding: 4px; min-width: 0; min-height: 0; }
)";

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

void disparar(base::Tarefa<void> (*acao)(std::shared_ptr<Aba>), const std::shared_ptr<Aba>& a) {
  base::disparar(acao(a), "ajustes da equipe");
}

GtkWidget* rotulo(const std::string& conteudo, const char* nome, const char* classe = nullptr, bool apagado = false) {
  GtkWidget* r = gtk_label_new(conteudo.c_str());
  if (nome) gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

struct CamposDaAcao {
  std::string chave;
  std::string icone;
  std::string titulo;
  std::string subtitulo;
  int linhas = 0; // of the subtitle; 0: as many as it takes
  bool perigo = false;
  bool chevron = false;
  std::function<void()> aoTocar; // none: shown, not tappable
  GtkWidget* fim = nullptr;      // a control at the end (the switch)
};

// A list row: icon, title over subtitle, then a chevron or a control.
GtkWidget* acao(CamposDaAcao c) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
  if (!c.icone.empty()) {
    GtkWidget* i = gtk_image_new_from_icon_name(c.icone.c_str(), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(i), 20);
    gtk_widget_set_valign(i, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  }
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(c.titulo, "ajuste-titulo", "titulo"), FALSE, FALSE, 0);
  if (!c.subtitulo.empty()) {
    GtkWidget* s = rotulo(c.subtitulo, "ajuste-subtitulo", "subtitulo", true);
    if (c.linhas > 0) {
      gtk_label_set_lines(GTK_LABEL(s), c.linhas);
      gtk_label_set_ellipsize(GTK_LABEL(s), PANGO_ELLIPSIZE_END);
    }
    gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (c.fim) {
    gtk_widget_set_valign(c.fim, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(linha), c.fim, FALSE, FALSE, 0);
  } else if (c.chevron) {
    GtkWidget* v = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU);
    gtk_style_context_add_class(gtk_widget_get_style_context(v), "dim-label");
    gtk_box_pack_end(GTK_BOX(linha), v, FALSE, FALSE, 0);
  }
  GtkWidget* r = linha;
  if (c.aoTocar) {
    r = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(r), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(r), linha);
    gtk::aoClicar(r, std::move(c.aoTocar));
  }
  gtk_widget_set_name(r, c.chave.c_str());
  auto* ctx = gtk_widget_get_style_context(r);
  gtk_style_context_add_class(ctx, "acao-de-ajuste");
  if (c.perigo) gtk_style_context_add_class(ctx, "perigo");
  AtkObject* acessivel = gtk_widget_get_accessible(r);
  atk_object_set_name(acessivel, c.titulo.c_str());
  if (!c.subtitulo.empty()) atk_object_set_description(acessivel, c.subtitulo.c_str());
  return r;
}

GtkWidget* divisor() {
  GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_start(s, 16);
  gtk_widget_set_margin_end(s, 16);
  return s;
}

// A row's tap opens its choice under the row; the answer is sent only while
// the tab is there.
template <typename T>
std::function<void(GtkWidget*)> escolhendo(const std::shared_ptr<Aba>& a, T atual,
                                           std::vector<std::pair<T, std::string>> opcoes, std::string titulo,
                                           std::function<nlohmann::json(const T&)> corpo) {
  std::weak_ptr<Aba> fraco = a;
  return [fraco, atual, opcoes, titulo, corpo](GtkWidget* linha) {
    auto a = fraco.lock();
    if (!a) return;
    base::disparar(
        [](std::shared_ptr<Aba> a, GtkWidget* linha, T atual, std::vector<std::pair<T, std::string>> opcoes,
           std::string titulo, std::function<nlohmann::json(const T&)> corpo) -> base::Tarefa<void> {
          auto escolha = escolherAjuste<T>(linha, atual, std::move(opcoes), std::move(titulo));
          const std::optional<T> v = co_await std::move(escolha);
          if (!v || !a->detalhe->aba()) co_return;
          auto m = mudar(a, corpo(*v));
          co_await std::move(m);
        }(a, linha, atual, opcoes, titulo, corpo),
        "ajustes da equipe");
  };
}

GtkWidget* identidade(const std::shared_ptr<Aba>& a, const json& d) {
  const bool admin = a->detalhe->admin();
  const std::string nome = texto(d, "nome"), descricao = texto(d, "descricao"), foto = texto(d, "foto"),
                    cor = texto(d, "cor");
  std::vector<GtkWidget*> filhos;

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_widget_set_margin_start(cabeca, 16);
  gtk_widget_set_margin_end(cabeca, 16);
  gtk_widget_set_margin_bottom(cabeca, 8);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_widget_set_valign(sobre, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(sobre),
                    LogoDaEquipe({.semente = a->equipeId, .nome = nome, .foto = foto, .cor = cor, .tamanho = 76}));
  if (admin) {
    GtkWidget* camera = gtk::botaoDeIcone("camera-photo-symbolic", "equipe-trocar-logo", t("Trocar logo"));
    gtk_style_context_add_class(gtk_widget_get_style_context(camera), "botao-da-logo");
    gtk_widget_set_halign(camera, GTK_ALIGN_END);
    gtk_widget_set_valign(camera, GTK_ALIGN_END);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), camera);
    std::weak_ptr<Aba> fraco = a;
    gtk::aoClicar(camera, [fraco] {
      if (auto a = fraco.lock()) disparar(trocarLogo, a);
    });
  }
  gtk_box_pack_start(GTK_BOX(cabeca), sobre, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(nome, "equipe-ajustes-nome", "identidade-nome"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     rotulo(descricao.empty() ? t("Sem descrição") : descricao, "equipe-ajustes-descricao", nullptr,
                            descricao.empty()),
                     FALSE, FALSE, 0);
  if (admin && !foto.empty()) {
    GtkWidget* tirar = gtk_button_new_with_label(t("Tirar logo"));
    gtk_widget_set_name(tirar, "equipe-tirar-logo");
    gtk_button_set_relief(GTK_BUTTON(tirar), GTK_RELIEF_NONE);
    gtk_widget_set_halign(tirar, GTK_ALIGN_START);
    std::weak_ptr<Aba> fraco = a;
    gtk::aoClicar(tirar, [fraco] {
      if (auto a = fraco.lock()) base::disparar(mudar(a, {{"foto", nullptr}}), "ajustes da equipe");
    });
    gtk_box_pack_start(GTK_BOX(textos), tirar, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
  filhos.push_back(cabeca);

  if (admin) {
    std::weak_ptr<Aba> fraco = a;
    filhos.push_back(acao({.chave = "equipe-ajuste-nome",
                           .icone = "document-edit-symbolic",
                           .titulo = t("Nome"),
                           .subtitulo = nome,
                           .chevron = true,
                           .aoTocar = [fraco] {
                             if (auto a = fraco.lock()) disparar(renomear, a);
                           }}));
    filhos.push_back(acao({.chave = "equipe-ajuste-descricao",
                           .icone = "text-x-generic-symbolic",
                           .titulo = t("Descrição"),
                           .subtitulo = descricao.empty() ? t("Adicionar descrição") : descricao,
                           .linhas = 2,
                           .chevron = true,
                           .aoTocar = [fraco] {
                             if (auto a = fraco.lock()) disparar(descrever, a);
                           }}));
    GtkWidget* rotuloCor = rotulo(t("Cor"), "equipe-ajuste-cor", "titulo");
    gtk_widget_set_margin_start(rotuloCor, 16);
    gtk_widget_set_margin_top(rotuloCor, 8);
    filhos.push_back(rotuloCor);
    GtkWidget* seletor = SeletorDeCorDaEquipe(cor, a->equipeId, [fraco](std::string escolhida) {
      if (auto a = fraco.lock()) base::disparar(mudar(a, {{"cor", std::move(escolhida)}}), "ajustes da equipe");
    });
    gtk_widget_set_margin_start(seletor, 16);
    gtk_widget_set_margin_end(seletor, 16);
    gtk_widget_set_margin_top(seletor, 6);
    gtk_widget_set_margin_bottom(seletor, 8);
    filhos.push_back(seletor);
  }
  return CartaoDeSecao::criar({.icone = "contact-new-symbolic",
                               .titulo = t("Identidade da equipe"),
                               .subtitulo = admin ? t("Logo, nome, descrição e cor aparecem para todos da equipe.")
                                                  : t("Só o dono ou um admin muda a identidade."),
                               .filhos = std::move(filhos)});
}

GtkWidget* quemPaga(const std::shared_ptr<Aba>& a, const json& d) {
  const bool dono = a->detalhe->dono();
  auto paga = d.find("equipe_paga");
  const bool equipePaga = paga != d.end() && paga->is_boolean() && paga->get<bool>();
  std::weak_ptr<Aba> fraco = a;
  std::vector<GtkWidget*> filhos;

  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, "equipe-paga");
  gtk_switch_set_active(GTK_SWITCH(chave), equipePaga);
  gtk_widget_set_sensitive(chave, dono);
  atk_object_set_name(gtk_widget_get_accessible(chave), t("A equipe paga"));
  g_signal_connect_data(
      chave, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean ligado, gpointer dado) -> gboolean {
        if (auto a = static_cast<std::weak_ptr<Aba>*>(dado)->lock())
          base::disparar(mudar(a, {{"equipe_paga", bool(ligado)}}), "ajustes da equipe");
        return FALSE;
      }),
      new std::weak_ptr<Aba>(a), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Aba>*>(d); },
      GConnectFlags{});
  filhos.push_back(acao({.chave = "equipe-paga-linha",
                         .titulo = t("A equipe paga"),
                         .subtitulo = t("Cada pedido usa o limite de quem mandou. Ligado, quem ficar sem limite usa o "
                                        "seu, até o teto por pessoa no mês."),
                         .fim = chave}));

  if (equipePaga) {
    const std::int64_t valorDoTeto = uso::inteiroDe(d, "teto_membro_tokens");
    CamposDaAcao linha{.chave = "equipe-teto",
                       .titulo = t("Teto por pessoa no mês (tokens)"),
                       .subtitulo = valorDoTeto > 0 ? std::to_string(valorDoTeto) : t("Sem teto")};
    if (dono) {
      linha.icone = "document-edit-symbolic";
      linha.aoTocar = [fraco] {
        if (auto a = fraco.lock()) disparar(teto, a);
      };
    }
    filhos.push_back(acao(std::move(linha)));
  }

  const std::string ponte = texto(d, "ponte_user_id");
  std::string quem;
  std::vector<std::pair<std::string, std::string>> pessoas;
  for (const auto& m : a->detalhe->membros()) {
    const std::string id = uso::textoDe(m, "user_id"), nome = uso::textoDe(m, "nome");
    if (!ponte.empty() && id == ponte && quem.empty()) quem = nome;
    pessoas.emplace_back(id, nome);
  }
  const std::string titulo = t("Quem a IA consulta quando não sabe");
  CamposDaLinhaDeAjuste linha{
      .chave = "equipe-ponte",
      .rotulo = titulo,
      .valor = quem.empty() ? t("Escolher pessoa") : quem,
      .descricao = t("A IA pergunta a essa pessoa numa conversa direta e guarda a resposta na memória da equipe.")};
  if (dono)
    linha.aoTocar = escolhendo<std::string>(a, ponte, std::move(pessoas), titulo, [](const std::string& id) {
      return json{{"ponte_user_id", id}};
    });
  filhos.push_back(LinhaDeAjuste(std::move(linha)));

  return CartaoDeSecao::criar(
      {.icone = "emblem-shared-symbolic",
       .titulo = t("Quem paga e quem responde"),
       .subtitulo =
           dono ? std::nullopt : std::optional<std::string>(t("Só o dono da equipe muda quem paga e quem responde.")),
       .filhos = std::move(filhos)});
}

struct Permissao {
  const char* chave;
  const char* rotulo;
  const char* descricao;
};
constexpr Permissao kPermissoes[] = {
    {"cria_canal", "Criar canal", "Canais são abertos para a equipe toda."},
    {"cria_grupo", "Criar grupo", "Grupos juntam só algumas pessoas."},
    {"compartilha", "Compartilhar conversa de IA", "Levar um chat para a equipe ou criar uma conversa de IA dela."},
};

GtkWidget* permissao(const std::shared_ptr<Aba>& a, const Permissao& p, const json& d) {
  const std::string valor = ajustes::valorDaPermissao(d, p.chave);
  std::vector<std::pair<std::string, std::string>> opcoes = {{"admins", t("Só admins")}, {"todos", t("Todos")}};
  CamposDaLinhaDeAjuste linha{.chave = std::string("equipe-permissao-") + p.chave,
                              .rotulo = t(p.rotulo),
                              .valor = valor == "todos" ? t("Todos") : t("Só admins"),
                              .descricao = t(p.descricao)};
  if (a->detalhe->admin()) {
    const std::string chave = p.chave;
    linha.aoTocar = escolhendo<std::string>(a, valor, std::move(opcoes), t(p.rotulo), [chave](const std::string& v) {
      return json{{"permissoes", {{chave, v}}}};
    });
  }
  return LinhaDeAjuste(std::move(linha));
}

GtkWidget* permissoes(const std::shared_ptr<Aba>& a, const json& d) {
  std::vector<GtkWidget*> filhos;
  for (const auto& p : kPermissoes) {
    if (!filhos.empty()) filhos.push_back(divisor());
    filhos.push_back(permissao(a, p, d));
  }
  return CartaoDeSecao::criar({.icone = "security-high-symbolic",
                               .titulo = t("Permissões"),
                               .subtitulo = a->detalhe->admin()
                                                ? t("O que os membros podem fazer. Dono e admins sempre podem.")
                                                : t("O que os membros podem fazer nesta equipe."),
                               .filhos = std::move(filhos)});
}

std::string rotuloDoSilencio(int horas) {
  switch (horas) {
  case 0: return t("Ativas");
  case 8: return t("8 horas");
  case 168: return t("1 semana");
  default: return t("Sempre");
  }
}

GtkWidget* notificacoes(const std::shared_ptr<Aba>& a, const json& d) {
  const int atual = ajustes::silencioAtual(d, std::time(nullptr));
  std::vector<std::pair<int, std::string>> opcoes;
  for (int h : ajustes::kHorasDeSilencio) opcoes.emplace_back(h, rotuloDoSilencio(h));
  std::vector<GtkWidget*> filhos;
  filhos.push_back(LinhaDeAjuste({.chave = "equipe-ajuste-notificacoes",
                                  .rotulo = t("Notificações"),
                                  .valor = rotuloDoSilencio(atual),
                                  .aoTocar = escolhendo<int>(a, atual, std::move(opcoes), t("Notificações"), [](int h) {
                                    return json{{"silenciar_horas", h}};
                                  })}));
  const std::int64_t ate = uso::inteiroDe(d, "silenciada_ate");
  if (atual != 0 && ate > 0) {
    GtkWidget* r =
        rotulo(std::string(t("Silenciada até")) + " " + dataCurta(ate), "equipe-silenciada-ate", "subtitulo", true);
    gtk_widget_set_margin_start(r, 16);
    gtk_widget_set_margin_bottom(r, 8);
    filhos.push_back(r);
  }
  return CartaoDeSecao::criar(
      {.icone = "preferences-system-notifications-symbolic",
       .titulo = t("Notificações"),
       .subtitulo = t("Vale só para você. Conversas diretas continuam avisando mesmo com a equipe silenciada."),
       .filhos = std::move(filhos)});
}

GtkWidget* perigo(const std::shared_ptr<Aba>& a) {
  const bool dono = a->detalhe->dono();
  std::weak_ptr<Aba> fraco = a;
  std::vector<GtkWidget*> filhos;
  filhos.push_back(
      acao({.chave = "equipe-sair",
            .icone = "system-log-out-symbolic",
            .titulo = t("Sair da equipe"),
            .subtitulo = dono && a->detalhe->membros().size() > 1 ? t("Antes, passe a posse para outra pessoa.")
                                                                  : t("Você deixa de ver as conversas da equipe."),
            .perigo = true,
            .aoTocar = [fraco] {
              if (auto a = fraco.lock()) disparar(sair, a);
            }}));
  if (dono)
    filhos.push_back(acao({.chave = "equipe-apagar",
                           .icone = "user-trash-full-symbolic",
                           .titulo = t("Apagar equipe"),
                           .subtitulo = t("Apaga tudo da equipe, para todas as pessoas."),
                           .perigo = true,
                           .aoTocar = [fraco] {
                             if (auto a = fraco.lock()) disparar(apagar, a);
                           }}));
  return CartaoDeSecao::criar({.icone = "dialog-warning-symbolic",
                               .titulo = t("Zona de perigo"),
                               .subtitulo = t("Ações que não dá para desfazer pelo app."),
                               .filhos = std::move(filhos),
                               .perigo = true});
}

base::Tarefa<void> recarregar(std::weak_ptr<DetalheDaEquipe> fraco) {
  if (auto d = fraco.lock()) {
    auto t = d->carregarDetalhe();
    co_await std::move(t);
  }
}

GtkWidget* porNome(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  GtkWidget* achado = nullptr;
  if (GTK_IS_CONTAINER(w)) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = filhos; l && !achado; l = l->next) achado = porNome(GTK_WIDGET(l->data), nome);
    g_list_free(filhos);
  }
  return achado;
}

void desenhar(const std::shared_ptr<Aba>& a) {
  const json* d = a->detalhe->detalhe();
  if (!d) return;
  if (!a->corpo) {
    gtk::esvaziar(a->widget);
    a->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(a->corpo, "ajustes-corpo");
    std::weak_ptr<DetalheDaEquipe> detalhe = a->detalhe;
    gtk_box_pack_start(GTK_BOX(a->widget),
                       CentroDaEquipe({a->corpo}, [detalhe]() -> base::Tarefa<void> { return recarregar(detalhe); }),
                       TRUE, TRUE, 0);
  }
  // The control that had the focus keeps it across the redraw.
  std::string focado;
  GtkWidget* topo = gtk_widget_get_toplevel(a->corpo);
  if (GTK_IS_WINDOW(topo))
    if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo)); f && gtk_widget_is_ancestor(f, a->corpo))
      focado = gtk_widget_get_name(f);
  gtk::esvaziar(a->corpo);
  for (GtkWidget* cartao : {identidade(a, *d), quemPaga(a, *d), permissoes(a, *d), notificacoes(a, *d), perigo(a)})
    gtk_box_pack_start(GTK_BOX(a->corpo), cartao, FALSE, FALSE, 0);
  gtk_widget_show_all(a->widget);
  if (!focado.empty())
    if (GtkWidget* f = porNome(a->corpo, focado.c_str())) gtk_widget_grab_focus(f);
}

} // namespace aba_ajustes_detalhe

} // namespace zerezi::aba_ajustes

namespace zerezi {

GtkWidget* AbaAjustesDaEquipe(const ResumoEquipe& equipe) {
  using namespace aba_ajustes;
  using namespace aba_ajustes::aba_ajustes_detalhe;
  instalarEstilo();
  auto a = std::make_shared<Aba>();
  a->equipeId = equipe.id;
  std::weak_ptr<Aba> fraco = a;
  GtkWidget* widget = AbaEsperando("ajustes-" + equipe.id, "ajustes-carregando", [fraco](GtkWidget*) {
    if (auto a = fraco.lock()) base::disparar(a->detalhe->carregarDetalhe(), "ajustes da equipe");
  });
  a->widget = widget;
  a->detalhe = std::make_shared<DetalheDaEquipe>(widget, equipe.id, [fraco] {
    if (auto a = fraco.lock()) desenhar(a);
  });
  g_object_set_data_full(G_OBJECT(widget), "zerezi-ajustes", new std::shared_ptr<Aba>(a),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Aba>*>(d); });
  return widget;
}

} // namespace zerezi
