// The account's website chats as the messaging service keeps them: one JSON
// record per chat, in the order they were made, with the keys only the
// service writes (id, embed code, preview address, logo) added to what the
// app sends, and each chat's logo kept as the bytes it received.
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::ChatsDoSiteDaConta {
  json chats = json::array();
  std::map<std::string, std::string> logos;
  std::string avisoDaIa;
  std::mt19937_64 sorteio{20260101};

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
    return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
  }

  static std::optional<json> corpoDe(const PedidoAoServico& p) {
    json c = p.corpo.empty() ? json::object() : json::parse(p.corpo, nullptr, false);
    if (!c.is_object()) return std::nullopt;
    return c;
  }

  json* achar(const std::string& id) {
    for (auto& c : chats)
      if (c.is_object() && c.value("id", "") == id) return &c;
    return nullptr;
  }

  std::string novoId() {
    for (;;) {
      char b[18];
      g_snprintf(b, sizeof b, "w%016llx", static_cast<unsigned long long>(sorteio()));
      if (!achar(b)) return b;
    }
  }

  // The keys the app may not change stay the service's.
  static void sobrepor(json& registro, const json& corpo) {
    static const char* const kDoServico[] = {"id", "codigo", "previa_url", "logo", "logo_url"};
    for (const auto& [chave, valor] : corpo.items()) {
      bool doServico = false;
      for (const char* k : kDoServico) doServico = doServico || chave == k;
      if (!doServico) registro[chave] = valor;
    }
  }

  RespostaDoServico respostaDoSalvar(const std::string& id) const {
    json r = {{"id", id}};
    if (!avisoDaIa.empty()) r["aviso_ia"] = avisoDaIa;
    return {200, r.dump()};
  }

  RespostaDoServico lista(const PedidoAoServico& p) {
    if (p.metodo == "GET") return {200, json{{"chats", chats}}.dump()};
    auto corpo = corpoDe(p);
    if (!corpo) return erro(400, "corpo_invalido", "Corpo inválido.");
    const std::string id = novoId();
    json registro = json::object();
    sobrepor(registro, *corpo);
    registro["id"] = id;
    registro["codigo"] = "<script src=\"https://chat.zerezi.example/w.js\" data-site=\"" + id + "\" async></script>";
    registro["previa_url"] = "https://chat.zerezi.example/previa/" + id;
    registro["logo"] = false;
    chats.push_back(std::move(registro));
    return respostaDoSalvar(id);
  }

  // PATCH|DELETE /zu/mensagens/site/<id>, POST|DELETE /zu/mensagens/site/<id>/logo.
  RespostaDoServico doChat(const PedidoAoServico& p) {
    std::string resto = p.caminho.substr(std::string("/zu/mensagens/site/").size());
    std::string sub;
    if (auto barra = resto.find('/'); barra != std::string::npos) {
      sub = resto.substr(barra + 1);
      resto.erase(barra);
    }
    if (!sub.empty() && sub != "logo") return erro(404, "not_found", "not found");
    json* registro = achar(resto);
    if (!registro) return erro(404, "site_desconhecido", "Chat do site não encontrado.");
    if (sub.empty() && p.metodo == "PATCH") {
      auto corpo = corpoDe(p);
      if (!corpo) return erro(400, "corpo_invalido", "Corpo inválido.");
      sobrepor(*registro, *corpo);
      return respostaDoSalvar(resto);
    }
    if (sub.empty() && p.metodo == "DELETE") {
      logos.erase(resto);
      for (auto it = chats.begin(); it != chats.end(); ++it)
        if (&*it == registro) {
          chats.erase(it);
          break;
        }
      return {200, R"({"ok":true})"};
    }
    if (sub == "logo" && p.metodo == "POST") {
      auto corpo = corpoDe(p);
      const std::string dados = corpo ? corpo->value("dados", "") : "";
      gsize tamanho = 0;
      guchar* bytes = dados.empty() ? nullptr : g_base64_decode(dados.c_str(), &tamanho);
      if (!bytes || tamanho == 0) {
        g_free(bytes);
        return erro(400, "logo_invalida", "Imagem inválida.");
      }
      logos[resto].assign(reinterpret_cast<const char*>(bytes), tamanho);
      g_free(bytes);
      (*registro)["logo"] = true;
      (*registro)["logo_url"] = "https://chat.zerezi.example/logo/" + resto + ".png";
      return {200, R"({"ok":true})"};
    }
    if (sub == "logo" && p.metodo == "DELETE") {
      logos.erase(resto);
      (*registro)["logo"] = false;
      registro->erase("logo_url");
      return {200, R"({"ok":true})"};
    }
    return erro(405, "metodo", "método");
  }
};

ServicoDeConta::ChatsDoSiteDaConta& ServicoDeConta::chatsDoSite() {
  if (chatsDoSite_) return *chatsDoSite_;
  chatsDoSite_ = std::make_shared<ChatsDoSiteDaConta>();
  std::weak_ptr<ChatsDoSiteDaConta> fraco = chatsDoSite_;
  Manipulador lista = [fraco](const PedidoAoServico& p) -> RespostaDoServico {
    auto s = fraco.lock();
    return s ? s->lista(p) : RespostaDoServico{404, "{}"};
  };
  Manipulador doChat = [fraco](const PedidoAoServico& p) -> RespostaDoServico {
    auto s = fraco.lock();
    return s ? s->doChat(p) : RespostaDoServico{404, "{}"};
  };
  responder("GET", "/zu/mensagens/site", lista);
  responder("POST", "/zu/mensagens/site", lista);
  for (const char* metodo : {"PATCH", "DELETE", "POST"}) responderPorPrefixo(metodo, "/zu/mensagens/site/", doChat);
  return *chatsDoSite_;
}

void ServicoDeConta::atenderChatsDoSite(const std::string& chats) {
  auto& s = chatsDoSite();
  s.chats = json::parse(chats);
}

nlohmann::json& ServicoDeConta::chatsDoSiteNaConta() { return chatsDoSite().chats; }

void ServicoDeConta::avisoDaIaNosChatsDoSite(const std::string& aviso) { chatsDoSite().avisoDaIa = aviso; }

std::optional<std::string> ServicoDeConta::logoDoChatDoSite(const std::string& id) const {
  if (!chatsDoSite_) return std::nullopt;
  auto it = chatsDoSite_->logos.find(id);
  if (it == chatsDoSite_->logos.end()) return std::nullopt;
  return it->second;
}

std::optional<ServicoDeConta::ImagemLida> ServicoDeConta::lerLogoDoChatDoSite(const std::string& id) const {
  auto bytes = logoDoChatDoSite(id);
  return bytes ? lerImagem(*bytes) : std::nullopt;
}

std::optional<ServicoDeConta::ImagemLida> ServicoDeConta::lerImagem(const std::string& bytes) {
  gchar* arquivo = nullptr;
  const gint fd = g_file_open_tmp("logo-do-site-XXXXXX.png", &arquivo, nullptr);
  if (fd < 0) return std::nullopt;
  const bool escrito = g_file_set_contents(arquivo, bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  close(fd);
  std::optional<ImagemLida> lida;
  if (escrito) {
    // Debian's interpreter, where python3-pil is installed; another one on the PATH may lack it.
    const char* python = g_file_test("/usr/bin/python3", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/python3" : "python3";
    const char* script = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                         "print(im.format, im.size[0], im.size[1])\n";
    gchar* argv[] = {const_cast<gchar*>(python), const_cast<gchar*>("-c"), const_cast<gchar*>(script), arquivo,
                     nullptr};
    gchar* saida = nullptr;
    gint estado = 0;
    if (g_spawn_sync(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                     &saida, nullptr, &estado, nullptr) &&
        g_spawn_check_wait_status(estado, nullptr) && saida) {
      std::istringstream linha(saida);
      ImagemLida i;
      if (linha >> i.formato >> i.largura >> i.altura) lida = i;
    }
    g_free(saida);
  }
  g_unlink(arquivo);
  g_free(arquivo);
  return lida;
}

} // namespace fakes
