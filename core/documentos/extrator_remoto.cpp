#include "core/documentos/extrator_remoto.hpp"

#include <glib.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

constexpr const char* kSemConta = "sem conta para ler no servidor";
constexpr const char* kContaAlterada = "conta alterada durante a leitura";
constexpr const char* kSemAcesso = "sua conta não tem acesso à leitura no servidor";
constexpr const char* kServidorNaoLeu = "o servidor não conseguiu ler este arquivo";
constexpr const char* kSemConversa = "não consegui falar com o servidor";

LeituraDoc falha(const char* motivo) { return {{}, std::string(motivo)}; }

std::string base64(const std::string& bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(b);
  g_free(b);
  return r;
}

std::string corpoDoPedido(const std::string& nome, const std::string& bytes, bool anexo) {
  nlohmann::ordered_json j;
  j["nome"] = nome;
  j["arquivo"] = base64(bytes);
  if (anexo) j["modo"] = "anexo";
  return j.dump();
}

std::string textoDe(const nlohmann::json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return base::aparar(it->is_string() ? it->get<std::string>() : it->dump());
}

} // namespace

std::string ExtratorRemoto::nomeDaImagem(std::string_view mime) {
  if (mime == "image/png") return "imagem.png";
  if (mime == "image/webp") return "imagem.webp";
  if (mime == "image/gif") return "imagem.gif";
  return "imagem.jpg";
}

base::Tarefa<LeituraDoc> ExtratorRemoto::ler(Conta conta, std::string bytes, std::string nome) {
  auto t = _pedir(std::move(conta), corpoDoPedido(nome, bytes, false), Leitura::documento, 180s);
  co_return co_await std::move(t);
}

base::Tarefa<LeituraDoc> ExtratorRemoto::lerImagem(Conta conta, std::string bytes, std::string mime) {
  auto t = _pedir(std::move(conta), corpoDoPedido(nomeDaImagem(mime), bytes, false), Leitura::imagem, 150s);
  co_return co_await std::move(t);
}

base::Tarefa<LeituraDoc> ExtratorRemoto::guardarAnexo(Conta conta, std::string bytes, std::string mime) {
  auto t = _pedir(std::move(conta), corpoDoPedido(nomeDaImagem(mime), bytes, true), Leitura::anexo, 30s);
  co_return co_await std::move(t);
}

base::Tarefa<LeituraDoc> ExtratorRemoto::_pedir(Conta conta, std::string corpo, Leitura leitura,
                                                std::chrono::milliseconds prazo) {
  const std::int64_t geracao = conta.geracaoDaConta ? conta.geracaoDaConta() : 0;
  if (!conta.enderecoDaCasa || !conta.chave) co_return falha(kSemConta);
  std::string chave;
  try {
    auto lida = conta.chave();
    chave = co_await std::move(lida);
  } catch (const std::exception&) {
    chave.clear();
  }
  // A key read for one account is never used after another one signed in.
  if (conta.geracaoDaConta && conta.geracaoDaConta() != geracao) co_return falha(kContaAlterada);
  if (base::aparar(chave).empty()) co_return falha(kSemConta);

  transporte::RespostaHttp resposta;
  try {
    const std::string endereco = transporte::semBarrasNoFim(*conta.enderecoDaCasa) + "/zu/extrair";
    transporte::ClienteHttp cliente;
    transporte::PedidoHttp pedido("POST", endereco);
    pedido.cabecalho("Authorization", "Bearer " + chave);
    pedido.corpo(std::move(corpo), "application/json");
    auto envio = transporte::pedirTexto(cliente, pedido, prazo);
    resposta = co_await std::move(envio);
  } catch (const std::exception&) {
    co_return falha(kSemConversa);
  }
  if (resposta.status == 401 || resposta.status == 403) co_return falha(kSemAcesso);
  if (resposta.status >= 400) co_return falha(kServidorNaoLeu);
  if (!g_utf8_validate(resposta.corpo.data(), static_cast<gssize>(resposta.corpo.size()), nullptr))
    co_return falha(kSemConversa);
  const auto j = nlohmann::json::parse(resposta.corpo, nullptr, false);
  if (!j.is_object()) co_return falha(kSemConversa);
  const auto okIt = j.find("ok");
  const bool ok = okIt != j.end() && okIt->is_boolean() && okIt->get<bool>();
  switch (leitura) {
  case Leitura::documento:
  case Leitura::imagem: {
    std::string texto = textoDe(j, "texto");
    if (!ok || texto.empty())
      co_return falha(leitura == Leitura::imagem ? "o OCR não achou texto nesta imagem"
                                                 : "nem o servidor achou texto neste arquivo");
    co_return LeituraDoc{std::move(texto), std::nullopt};
  }
  case Leitura::anexo: {
    std::string marca = textoDe(j, "marca");
    if (!ok || marca.find("anexo:") == std::string::npos) co_return falha("o servidor não guardou o anexo");
    co_return LeituraDoc{std::move(marca), std::nullopt};
  }
  }
  co_return falha(kSemConversa);
}

} // namespace zerezi
