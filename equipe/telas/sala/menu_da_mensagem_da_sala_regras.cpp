#include "equipe/telas/sala/menu_da_mensagem_da_sala_regras.hpp"

#include <algorithm>

#include "equipe/telas/sala/sala_page_regras.hpp"
#include "textos/idioma.hpp"

namespace zerezi::sala_page {

const std::vector<std::string>& emojisDoMenuDaMensagem() {
  static const std::vector<std::string> e{"👍", "❤️", "😂", "😮", "✅", "🙏"};
  return e;
}

std::vector<SecaoDoMenu<std::string>> secoesDoMenuDaMensagem(const nlohmann::json& m,
                                                             const ContextoDoMenuDaMensagem& c) {
  const bool minha = !c.eu.empty() && textoDe(m, "autor_id") == c.eu;
  const bool apagada = verdadeiro(m, "apagada");
  const bool fixada = m.is_object() && m.contains("extra") && verdadeiro(m["extra"], "fixada");
  auto tem = [&](const char* r) { return std::find(c.recursos.begin(), c.recursos.end(), r) != c.recursos.end(); };
  auto item = [](std::string rotulo, const char* icone, std::string valor) {
    ItemDoMenu<std::string> i;
    i.rotulo = std::move(rotulo);
    i.icone = icone;
    i.valor = std::move(valor);
    i.chave = "equipe-msg-menu-" + i.valor;
    return i;
  };

  std::vector<SecaoDoMenu<std::string>> s(3);
  s[0].itens.push_back(item(t("Responder"), "mail-reply-sender-symbolic", "responder"));
  if (minha && c.temOutros) {
    auto i = item(t("Lida por"), "object-select-symbolic", "info");
    i.chave = "equipe-info-mensagem";
    s[0].itens.push_back(std::move(i));
  }
  s[0].itens.push_back(item(t("Copiar"), "edit-copy-symbolic", "copiar"));
  if (!apagada && tem("encaminhar"))
    s[0].itens.push_back(item(t("Encaminhar mensagem"), "mail-forward-symbolic", "encaminhar"));
  if (!apagada && tem("fixar"))
    s[0].itens.push_back(item(fixada ? t("Desafixar mensagem") : t("Fixar mensagem"), "view-pin-symbolic", "fixar"));
  s[0].itens.push_back(item(t("Transformar em tarefa"), "task-due-symbolic", "tarefa"));

  for (const auto& e : emojisDoMenuDaMensagem()) {
    auto i = item(e, "face-smile-symbolic", "reagir:" + e);
    i.chave = "equipe-reagir-" + e;
    s[1].itens.push_back(std::move(i));
  }

  if (!minha && textoDe(m, "autor_id") != "ia") {
    auto d = item(t("Denunciar mensagem"), "dialog-warning-symbolic", "denunciar");
    d.chave = "equipe-denunciar";
    s[2].itens.push_back(std::move(d));
    auto b = item(std::string(t("Bloquear")) + " " + textoDe(m, "autor_nome"), "action-unavailable-symbolic",
                  "bloquear");
    b.perigo = true;
    s[2].itens.push_back(std::move(b));
  }
  if (minha || c.meuPapel == "dono" || c.meuPapel == "admin") {
    auto a = item(t("Apagar para todos"), "user-trash-symbolic", "apagar");
    a.perigo = true;
    s[2].itens.push_back(std::move(a));
  }
  return s;
}

std::string tituloDaTarefa(const std::string& texto) { return texto.substr(0, texto.find('\n')); }

} // namespace zerezi::sala_page
