#include "mensagens/ligacao/partes_janela_mensagens.hpp"

#include <optional>

#include "data/preferencias/store.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace partes_janela_detalhe {

[[noreturn]] void midiaInvalida() { throw ErroDeFormato("midia_janela_invalida"); }

base::Tarefa<void> cancelar(EnviarComandoJanela& enviar, std::string uploadcap) {
  try {
    JsonJanela a{{"uploadcap", std::move(uploadcap)}};
    auto t = enviar(ComandoJanelaMensagens::anexoCancelar, std::move(a));
    co_await std::move(t);
  } catch (...) {
    // The slot may already be gone; the part's failure is what counts.
  }
}

} // namespace partes_janela_detalhe

using namespace partes_janela_detalhe;

std::string nomeAnunciadoDoAnexo(std::string_view nome) {
  std::string s(nome);
  for (auto& c : s)
    if (c == '\\') c = '/';
  const auto barra = s.rfind('/');
  return barra == std::string::npos ? s : s.substr(barra + 1);
}

base::Tarefa<JsonJanela> enviarAnexoEmPartes(EnviarComandoJanela enviar, EnviarComandoJanela enviarFinal,
                                             std::function<bool()> atual, std::string bytes, std::string legenda,
                                             std::string mime, std::string nome, bool voz) {
  if (bytes.empty() || bytes.size() > kMaiorArquivoJanela) throw ErroDeArgumentoConversa("anexo_janela_tamanho");
  JsonJanela inicio{{"nome", nomeAnunciadoDoAnexo(nome)},
                    {"mime", std::move(mime)},
                    {"total", bytes.size()},
                    {"legenda", std::move(legenda)},
                    {"voz", voz}};
  auto ti = enviar(ComandoJanelaMensagens::anexoIniciar, std::move(inicio));
  const JsonJanela aberto = co_await std::move(ti);
  const std::string uploadcap = CodecJanelaConversa::texto(CodecJanelaConversa::mapa(aberto), "uploadcap");
  std::exception_ptr falha;
  for (std::size_t i = 0; i * kTamanhoDaParte < bytes.size(); ++i) {
    try {
      const auto pedaco = std::string_view(bytes).substr(i * kTamanhoDaParte, kTamanhoDaParte);
      JsonJanela a{{"uploadcap", uploadcap}, {"indice", i}, {"bytesBase64", base64Padrao(pedaco)}};
      auto tp = enviar(ComandoJanelaMensagens::anexoParte, std::move(a));
      co_await std::move(tp);
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha) break;
  }
  if (falha) {
    bool aindaAtual = false;
    try {
      aindaAtual = atual && atual();
    } catch (...) {
    }
    if (aindaAtual) {
      auto tc = cancelar(enviar, uploadcap);
      co_await std::move(tc);
    }
    std::rethrow_exception(falha);
  }
  JsonJanela fim{{"uploadcap", uploadcap}};
  auto tf = enviarFinal(ComandoJanelaMensagens::enviarAnexo, std::move(fim));
  co_return co_await std::move(tf);
}

base::Tarefa<std::string> obterMidiaEmPartes(EnviarComandoJanela enviar, std::string mensagemId) {
  std::string buffer;
  std::optional<std::int64_t> total;
  std::string hash;
  while (true) {
    if (total && static_cast<std::int64_t>(buffer.size()) >= *total) {
      if (primitivas::hex(primitivas::sha256(buffer)) != hash) midiaInvalida();
      co_return buffer;
    }
    JsonJanela a{{"mensagemId", mensagemId}, {"inicio", buffer.size()}, {"limite", kTamanhoDaParte}};
    auto t = enviar(ComandoJanelaMensagens::obterMidia, std::move(a));
    const JsonJanela r = co_await std::move(t);
    const auto& o = CodecJanelaConversa::mapa(r);
    const auto t2 = CodecJanelaConversa::inteiro(o, "total");
    const auto h2 = CodecJanelaConversa::texto(o, "sha256");
    const auto b64 = CodecJanelaConversa::texto(o, "bytesBase64");
    std::string parte;
    if (!deBase64Padrao(b64, parte)) midiaInvalida();
    const auto inicio = o.find("inicio");
    const bool inicioCerto = inicio != o.end() && inicio->is_number_integer() &&
                             inicio->get<std::int64_t>() == static_cast<std::int64_t>(buffer.size());
    if (t2 < 1 || t2 > static_cast<std::int64_t>(kMaiorArquivoJanela) || !inicioCerto || parte.empty() ||
        parte.size() > kTamanhoDaParte || static_cast<std::int64_t>(buffer.size() + parte.size()) > t2 ||
        (total && *total != t2) || (total && hash != h2))
      midiaInvalida();
    buffer += parte;
    total = t2;
    hash = h2;
  }
}

} // namespace zerezi
