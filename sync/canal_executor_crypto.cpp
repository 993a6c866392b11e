#include "sync/canal_executor_crypto.hpp"

#include <nlohmann/json.hpp>

#include "sync/primitivas_cripto.hpp"
#include "sync/rotulos_da_fila.hpp"

namespace zerezi {

namespace {

// A tag and at least one byte: anything shorter cannot be a seal.
constexpr std::size_t kCanalMenorCifrado = primitivas::kTagGcm + 1;

} // namespace

std::string CanalExecutorCrypto::_digest(std::string_view rotulo, std::string_view valor) {
  std::string entrada;
  entrada.reserve(rotulo.size() + valor.size());
  entrada.append(rotulo).append(valor);
  auto r = primitivas::sha256(entrada);
  primitivas::apagar(entrada);
  return r;
}

std::string CanalExecutorCrypto::_chaveCifra(std::string_view segredo) {
  return _digest(rotulos_da_fila::kCanal, segredo);
}

std::string CanalExecutorCrypto::_chaveProva(std::string_view segredo) {
  return _digest(rotulos_da_fila::kProva, segredo);
}

std::string CanalExecutorCrypto::_unb64(std::string_view texto) {
  std::string bytes;
  if (!primitivas::deB64(texto, bytes)) throw ErroDeFormatoDoCanal("envelope inválido");
  return bytes;
}

Selado CanalExecutorCrypto::cifrar(const nlohmann::ordered_json& objeto, std::string_view segredo) {
  const std::string texto = objeto.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  const primitivas::Apagando chave(_chaveCifra(segredo));
  const std::string nonce = primitivas::aleatorios(primitivas::kNonceGcm);
  const std::string selado = primitivas::selarGcm(chave.bytes, nonce, {}, texto);
  return {primitivas::b64(nonce), primitivas::b64(selado)};
}

nlohmann::ordered_json CanalExecutorCrypto::decifrar(std::string_view nonce64, std::string_view cifrado64,
                                                     std::string_view segredo) {
  const std::string cifrado = _unb64(cifrado64);
  if (cifrado.size() < kCanalMenorCifrado) throw ErroDeFormatoDoCanal("envelope inválido");
  const std::string nonce = _unb64(nonce64);
  const primitivas::Apagando chave(_chaveCifra(segredo));
  const std::string_view todo(cifrado);
  const std::string texto = primitivas::abrirGcm(chave.bytes, nonce, {}, todo.substr(0, todo.size() - primitivas::kTagGcm),
                                                 todo.substr(todo.size() - primitivas::kTagGcm));
  auto objeto = nlohmann::ordered_json::parse(texto, nullptr, false);
  if (!objeto.is_object()) throw ErroDeFormatoDoCanal("payload inválido");
  return objeto;
}

std::string CanalExecutorCrypto::prova(std::string_view texto, std::string_view segredo) {
  const primitivas::Apagando chave(_chaveProva(segredo));
  return primitivas::hex(primitivas::hmacSha256(chave.bytes, texto));
}

std::string CanalExecutorCrypto::digestCifrado(std::string_view texto) {
  for (unsigned char c : texto)
    if (c > 0x7f) throw ErroDeFormatoDoCanal("digest de texto que não é ASCII");
  return primitivas::hex(primitivas::sha256(texto));
}

} // namespace zerezi
