#include "tests/fakes/relatos_no_servico.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <stdexcept>

#include "tests/fakes/chaves_de_teste.hpp"

namespace fakes {

using nlohmann::json;

namespace {

constexpr const char* kServicoDeRelatos = "fake report service";

RespostaDoServico recusa(unsigned status, const std::string& erro) {
  return {status, json{{"ok", false}, {"error", erro}}.dump()};
}

bool hex48(const std::string& s) {
  if (s.size() != 48) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool token43(const std::string& s) {
  if (s.size() != 43) return false;
  for (char c : s)
    if (!g_ascii_isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

std::string sha256Hex(const std::string& bytes) {
  gchar* h =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = h;
  g_free(h);
  return r;
}

} // namespace

RespostaDoServico LivroDeRelatos::criar(const std::string& dono, const PedidoAoServico& pedido) {
  const json corpo = json::parse(pedido.corpo, nullptr, false);
  if (!corpo.is_object() || corpo.value("produto", "") != "chat-zerezi-ia" || !corpo.contains("ticket"))
    return recusa(400, "pedido_invalido");
  const std::string chave = pedido.cabecalho("Idempotency-Key").value_or("");
  if (!hex48(chave) || corpo.value("chave_idempotencia", "") != chave) return recusa(400, "chave_idempotencia");
  if (auto it = recibos.find(chave); it != recibos.end()) return {200, it->second.dump()};
  const std::string id = "rl-" + std::to_string(proximo++);
  const json& ticket = corpo["ticket"];
  const std::string titulo = ticket.is_object() ? ticket.value("titulo", "Relato") : "Relato";
  json recibo = {{"ok", true}, {"id", id}, {"resumo", titulo}};
  recibos[chave] = recibo;
  criados.push_back({dono, corpo, id});
  relatosDe(dono).push_back({{"id", id}, {"titulo", titulo}, {"estado", "recebido"}, {"retorno", ""}, {"versao", ""}});
  return {200, recibo.dump()};
}

json& LivroDeRelatos::relatosDe(const std::string& dono) {
  auto [it, novo] = listas.try_emplace(dono, json::array());
  return it->second;
}

struct RelatosNoServico::Estado {
  ServicoDeConta* servico = nullptr;
  std::shared_ptr<LivroDeRelatos> livro = std::make_shared<LivroDeRelatos>();
  std::vector<Resposta> roteiro;
  int protocolo = 2;
  std::string pasta;
  std::string chavePrivada;
  std::string chavePublica;
  struct Idioma {
    std::string codigo;
    std::string status;
    std::string arquivo;
  };
  std::vector<Idioma> idiomas;
  RelatosNoServico* dono = nullptr;

  RespostaDoServico conversa(const PedidoAoServico& pedido) {
    const json corpo = json::parse(pedido.corpo, nullptr, false);
    if (!corpo.is_object() || corpo.value("produto", "") != "chat-zerezi-ia" || !corpo["messages"].is_array())
      return recusa(400, "pedido_invalido");
    if (!roteiro.empty()) {
      Resposta r = roteiro.front();
      roteiro.erase(roteiro.begin());
      json j = {{"reply", r.reply}, {"ready", r.ready}, {"ticket", r.ticket}};
      if (r.ok) j["ok"] = *r.ok;
      return {r.status, j.dump()};
    }
    std::vector<std::string> dela;
    for (const auto& m : corpo["messages"])
      if (m.is_object() && m.value("role", "") == "user") dela.push_back(m.value("content", ""));
    if (dela.size() < 2)
      return {200, json{{"reply", "Entendi. O que você esperava que acontecesse?"}, {"ready", false}}.dump()};
    json ticket = {{"titulo", dela.front().substr(0, 60)}, {"natureza", "defeito"}};
    return {200, json{{"reply", "Obrigado! Posso registrar o relato?"}, {"ready", true}, {"ticket", ticket}}.dump()};
  }

  RespostaDoServico relatoCriar(const PedidoAoServico& pedido) {
    const json corpo = json::parse(pedido.corpo, nullptr, false);
    if (corpo.is_object() && corpo.value("acao", "") == "listar") {
      const std::string token = corpo.value("capacidade", "");
      if (!token43(token) || corpo.value("produto", "") != "chat-zerezi-ia") return recusa(400, "capacidade");
      return {200, json{{"ok", true}, {"relatos", livro->relatosDe(token)}}.dump()};
    }
    const std::string token = corpo.is_object() ? corpo.value("capacidade", "") : "";
    if (!token43(token)) return recusa(400, "capacidade");
    return livro->criar(token, pedido);
  }
};

RelatosNoServico::RelatosNoServico(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  e_->servico = &servico;
  e_->dono = this;
  gchar* p = g_dir_make_tmp("relatos-chave-XXXXXX", nullptr);
  if (!p) throw std::runtime_error("fake report service: no temporary folder");
  e_->pasta = p;
  g_free(p);
  e_->chavePrivada = e_->pasta + "/chave.pem";
  try {
    chaves::gerarEd25519(kServicoDeRelatos, e_->chavePrivada);
    e_->chavePublica = chaves::publicaEd25519(kServicoDeRelatos, e_->chavePrivada);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(e_->pasta, ec);
    throw;
  }
  std::weak_ptr<Estado> fraco = e_;
  servico.responder("POST", "/relato-intake", [fraco](const PedidoAoServico& pedido) {
    auto e = fraco.lock();
    return e ? e->conversa(pedido) : recusa(503, "fora");
  });
  servico.responder("GET", "/relato-criar", [fraco](const PedidoAoServico&) {
    auto e = fraco.lock();
    return e ? RespostaDoServico{200, json{{"ok", true}, {"protocolo", e->protocolo}}.dump()} : recusa(503, "fora");
  });
  servico.responder("POST", "/relato-criar", [fraco](const PedidoAoServico& pedido) {
    auto e = fraco.lock();
    return e ? e->relatoCriar(pedido) : recusa(503, "fora");
  });
  servico.responder("GET", "/i18n/v1/vexo-relatos/idiomas", [fraco](const PedidoAoServico&) {
    auto e = fraco.lock();
    if (!e) return recusa(503, "fora");
    const std::string documento = e->dono->documentoDaLista();
    RespostaDoServico r{200, documento};
    if (e->dono->defeito == Defeito::umByteTrocado) {
      // "completo" becomes "complete" in the first entry: still JSON, no longer signed.
      auto i = r.corpo.find("completo");
      if (i != std::string::npos) r.corpo[i + 7] = 'e';
    }
    if (e->dono->defeito != Defeito::semAssinatura)
      r.cabecalhos.emplace_back("x-i18n-assinatura", "ed25519=" + e->dono->assinar(documento) + "; v=1");
    r.cabecalhos.emplace_back("Content-Type", "application/json");
    return r;
  });
  servico.responderPorPrefixo("GET", "/i18n/v1/", [fraco](const PedidoAoServico& pedido) {
    auto e = fraco.lock();
    if (!e) return recusa(503, "fora");
    for (const auto& i : e->idiomas)
      if (pedido.caminho == "/i18n/v1/vexo-relatos/" + i.codigo + ".json") return RespostaDoServico{200, i.arquivo};
    return recusa(404, "nao_encontrado");
  });
}

RelatosNoServico::~RelatosNoServico() {
  std::error_code ec;
  std::filesystem::remove_all(e_->pasta, ec);
}

void RelatosNoServico::roteiro(std::vector<Resposta> respostas) { e_->roteiro = std::move(respostas); }
LivroDeRelatos& RelatosNoServico::livro() { return *e_->livro; }
std::shared_ptr<LivroDeRelatos> RelatosNoServico::livroCompartilhado() { return e_->livro; }
json& RelatosNoServico::relatosDe(const std::string& capacidade) { return e_->livro->relatosDe(capacidade); }
int& RelatosNoServico::protocolo() { return e_->protocolo; }
const std::string& RelatosNoServico::chavePublica() const { return e_->chavePublica; }

void RelatosNoServico::publicarIdioma(const std::string& codigo, json chaves, const std::string& status) {
  const json arquivo = {{"produto", "vexo-relatos"}, {"idioma", codigo}, {"chaves", std::move(chaves)}};
  for (auto& i : e_->idiomas)
    if (i.codigo == codigo) {
      i.status = status;
      i.arquivo = arquivo.dump();
      return;
    }
  e_->idiomas.push_back({codigo, status, arquivo.dump()});
}

void RelatosNoServico::arquivoDoIdioma(const std::string& codigo, std::string texto) {
  for (auto& i : e_->idiomas)
    if (i.codigo == codigo) i.arquivo = std::move(texto);
}

std::string RelatosNoServico::documentoDaLista() const {
  json idiomas = json::array();
  // A stray value the reader must skip.
  idiomas.push_back("nao-e-objeto");
  for (const auto& i : e_->idiomas) {
    std::string url = "vexo-relatos/" + i.codigo + ".json";
    if (defeito == Defeito::foraDaPasta) url = "outra/" + i.codigo + ".json";
    std::string base = e_->servico->endereco() + "/i18n/v1/";
    if (defeito == Defeito::outroHost) {
      const auto p = base.find("127.0.0.1");
      base.replace(p, 9, "localhost");
    }
    if (urlsAbsolutas || defeito == Defeito::outroHost) url = base + url;
    const std::string hash = defeito == Defeito::hashErrado ? sha256Hex(i.arquivo + " ") : sha256Hex(i.arquivo);
    idiomas.push_back({{"codigo", i.codigo}, {"status", i.status}, {"url", url}, {"hash", hash}});
  }
  return json{{"nucleo", {{"produto", "vexo-relatos"}, {"versao", 1}, {"idiomas", idiomas}}}}.dump();
}

std::string RelatosNoServico::assinar(const std::string& documento) const {
  return chaves::assinarEd25519(kServicoDeRelatos, e_->chavePrivada, documento, e_->pasta + "/lista");
}

} // namespace fakes
