// The queue's crypto at the size it meets: N items of K KB sealed and opened
// (CanalExecutorCrypto::cifrar/decifrar) and N key envelopes sealed and
// opened (ChavesDaFila::selar/abrir), each beside the bare OpenSSL EVP calls
// on the same bytes, alternating in the same run. Prints the medians of the
// rounds and the ratios (goal: 1.3× at most).
//
// Run: build/bench/filas_cripto/filas_cripto_bench [items] [KB per item] [rounds]
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/figura.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/rotulos_da_fila.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using zerezi::Bytes;
using zerezi::CanalExecutorCrypto;
using zerezi::ChavesDaFila;

const std::string kSegredo = "zerezi-queue/v1|conteudo-da-fila-0123456789abcdef-0123456789";

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void exigir(bool ok, const char* passo) {
  if (!ok) throw std::runtime_error(passo);
}
const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

std::string sha256(const std::string& s) {
  std::string md(32, '\0');
  unsigned int n = 0;
  exigir(EVP_Digest(s.data(), s.size(), u(md), &n, EVP_sha256(), nullptr) == 1, "sha256");
  return md;
}

// AES-256-GCM of `texto` with `aad`: the ciphertext and its tag.
std::string gcm(bool cifrar, const std::string& chave, const std::string& nonce, const std::string& aad,
                const std::string& texto, std::string tag = {}) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string saida(texto.size() + (cifrar ? 16 : 0), '\0');
  int n = 0, fim = 0, extra = 0;
  bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, u(chave), u(nonce), cifrar ? 1 : 0) == 1 &&
            (aad.empty() || EVP_CipherUpdate(ctx, nullptr, &extra, u(aad), static_cast<int>(aad.size())) == 1) &&
            EVP_CipherUpdate(ctx, u(saida), &n, u(texto), static_cast<int>(texto.size())) == 1;
  if (!cifrar) ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1;
  ok = ok && EVP_CipherFinal_ex(ctx, u(saida) + n, &fim) == 1;
  if (cifrar) ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, u(saida) + n + fim) == 1;
  EVP_CIPHER_CTX_free(ctx);
  exigir(ok, "gcm");
  saida.resize(static_cast<std::size_t>(n + fim) + (cifrar ? 16 : 0));
  return saida;
}

std::string aleatorios(std::size_t n) {
  std::string r(n, '\0');
  exigir(RAND_bytes(u(r), static_cast<int>(n)) == 1, "rand");
  return r;
}

// The bare X25519 agreement and HKDF of one envelope.
std::string chaveDoEnvelope(EVP_PKEY* minha, const std::string& publicaDoOutro, const std::string& info) {
  EVP_PKEY* outra = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u(publicaDoOutro), 32);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(minha, nullptr);
  std::string segredo(32, '\0');
  std::size_t n = 32;
  bool ok = outra && ctx && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, outra) == 1 &&
            EVP_PKEY_derive(ctx, u(segredo), &n) == 1;
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(outra);
  EVP_PKEY_CTX* kdf = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  const std::string sal(zerezi::rotulos_da_fila::kChaveDaFila);
  std::string chave(32, '\0');
  std::size_t m = 32;
  ok = ok && kdf && EVP_PKEY_derive_init(kdf) == 1 && EVP_PKEY_CTX_set_hkdf_md(kdf, EVP_sha256()) == 1 &&
       EVP_PKEY_CTX_set1_hkdf_salt(kdf, u(sal), static_cast<int>(sal.size())) == 1 &&
       EVP_PKEY_CTX_set1_hkdf_key(kdf, u(segredo), 32) == 1 &&
       EVP_PKEY_CTX_add1_hkdf_info(kdf, u(info), static_cast<int>(info.size())) == 1 &&
       EVP_PKEY_derive(kdf, u(chave), &m) == 1;
  EVP_PKEY_CTX_free(kdf);
  exigir(ok, "x25519+hkdf");
  return chave;
}

std::string publicaDe(EVP_PKEY* k) {
  std::string r(32, '\0');
  std::size_t n = 32;
  exigir(EVP_PKEY_get_raw_public_key(k, u(r), &n) == 1, "publica");
  return r;
}

EVP_PKEY* novoPar() {
  EVP_PKEY* k = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
  exigir(ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &k) == 1, "keygen");
  EVP_PKEY_CTX_free(ctx);
  return k;
}

double medir(const std::function<void()>& f) {
  const auto t0 = Relogio::now();
  f();
  return ms(Relogio::now() - t0);
}

void linha(const char* nome, bancada::Figura& nosso, bancada::Figura& cru, int n) {
  const double a = nosso.mediana(), b = cru.mediana();
  std::printf("%-28s %9.1f ms (%7.3f ms each)   bare EVP %9.1f ms   ratio %.2f×\n", nome, a, a / n, b, a / b);
}

} // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int kb = argc > 2 ? std::atoi(argv[2]) : 200;
  const int rodadas = argc > 3 ? std::atoi(argv[3]) : 3;

  // The items: a prompt of K KB, mostly text with accents, each a little different.
  std::vector<nlohmann::ordered_json> itens;
  std::vector<std::string> textos;
  const std::string trecho = "Revise o módulo de pagamentos e explique a decisão, passo a passo. ";
  for (int i = 0; i < n; ++i) {
    std::string t = std::to_string(i) + " ";
    while (t.size() < static_cast<std::size_t>(kb) * 1024) t += trecho;
    itens.push_back({{"kind", "prompt"}, {"text", std::move(t)}, {"op_id", "op-" + std::to_string(i)}});
    textos.push_back(itens.back().dump());
  }

  // The envelopes: one recipient, N scopes.
  const auto destino = ChavesDaFila::novoPar();
  const std::string digest = ChavesDaFila::digestPublica(destino.publica);
  const std::int64_t expira = ChavesDaFila::agoraUs() / 1000 + 3'600'000;
  std::vector<zerezi::EscopoDaChaveDaFila> escopos;
  for (int i = 0; i < n; ++i)
    escopos.emplace_back("conta-bench", "aparelho-" + std::to_string(i % 7), "conversa-" + std::to_string(i),
                         "pair-0123456789abcdef0123456789abcdef", expira, digest);
  const std::string segredoDaChave =
      R"({"auth_secret":"a-0123456789abcdef0123456789abcdef-0123","content_key":")" + ChavesDaFila::novoSegredo() +
      R"("})";
  const std::string publicaDoDestino(destino.publica.begin(), destino.publica.end());

  bancada::Figura jsonEscrever, jsonLer;
  bancada::Figura cifrar, cifrarCru, decifrar, decifrarCru, selar, selarCru, abrir, abrirCru;
  std::vector<zerezi::Selado> selados(n);
  std::vector<std::string> seladosCrus(n), noncesCrus(n);
  std::vector<nlohmann::ordered_json> envelopes(n);
  std::vector<std::string> envelopesCrus(n);
  std::vector<std::string> infos(n);
  for (int i = 0; i < n; ++i) infos[i] = escopos[i].autenticacao();
  std::size_t conferidos = 0;

  for (int r = 0; r < rodadas; ++r) {
    cifrar.somar(medir([&] {
      for (int i = 0; i < n; ++i) selados[i] = CanalExecutorCrypto::cifrar(itens[i], kSegredo);
    }));
    cifrarCru.somar(medir([&] {
      for (int i = 0; i < n; ++i) {
        const std::string chave = sha256(std::string(zerezi::rotulos_da_fila::kCanal) + kSegredo);
        noncesCrus[i] = aleatorios(12);
        seladosCrus[i] = gcm(true, chave, noncesCrus[i], {}, textos[i]);
      }
    }));
    decifrar.somar(medir([&] {
      for (int i = 0; i < n; ++i)
        conferidos += CanalExecutorCrypto::decifrar(selados[i].nonce, selados[i].ciphertext, kSegredo).size();
    }));
    decifrarCru.somar(medir([&] {
      for (int i = 0; i < n; ++i) {
        const std::string chave = sha256(std::string(zerezi::rotulos_da_fila::kCanal) + kSegredo);
        const std::string& s = seladosCrus[i];
        conferidos += gcm(false, chave, noncesCrus[i], {}, s.substr(0, s.size() - 16), s.substr(s.size() - 16)).size();
      }
    }));
    // What the seal's JSON form costs alone, for the reading of the ratios.
    jsonEscrever.somar(medir([&] {
      for (int i = 0; i < n; ++i) conferidos += itens[i].dump().size();
    }));
    jsonLer.somar(medir([&] {
      for (int i = 0; i < n; ++i) conferidos += nlohmann::ordered_json::parse(textos[i]).size();
    }));
    selar.somar(medir([&] {
      for (int i = 0; i < n; ++i) envelopes[i] = ChavesDaFila::selar(escopos[i], destino.publica, segredoDaChave);
    }));
    selarCru.somar(medir([&] {
      for (int i = 0; i < n; ++i) {
        EVP_PKEY* efemera = novoPar();
        const std::string chave = chaveDoEnvelope(efemera, publicaDoDestino, infos[i]);
        const std::string nonce = aleatorios(12);
        envelopesCrus[i] = publicaDe(efemera) + nonce + gcm(true, chave, nonce, infos[i], segredoDaChave);
        EVP_PKEY_free(efemera);
      }
    }));
    abrir.somar(medir([&] {
      for (int i = 0; i < n; ++i)
        conferidos += ChavesDaFila::abrir(escopos[i], nlohmann::json(envelopes[i]), destino.privada).size();
    }));
    abrirCru.somar(medir([&] {
      for (int i = 0; i < n; ++i) {
        // abrir gets the private key as bytes: the bare side imports it too.
        EVP_PKEY* propria = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, destino.privada.data(), 32);
        const std::string& e = envelopesCrus[i];
        const std::string chave = chaveDoEnvelope(propria, e.substr(0, 32), infos[i]);
        EVP_PKEY_free(propria);
        conferidos += gcm(false, chave, e.substr(32, 12), infos[i], e.substr(44, e.size() - 60),
                          e.substr(e.size() - 16))
                          .size();
      }
    }));
  }

  std::printf("%d items of %d KB, %d key envelopes; medians of %d rounds (checked %zu)\n", n, kb, n, rodadas,
              conferidos);
  linha("cifrar (item)", cifrar, cifrarCru, n);
  linha("decifrar (item)", decifrar, decifrarCru, n);
  std::printf("  of which the JSON text alone: written %.1f ms, parsed %.1f ms\n", jsonEscrever.mediana(),
              jsonLer.mediana());
  linha("selar (key envelope)", selar, selarCru, n);
  linha("abrir (key envelope)", abrir, abrirCru, n);
  return 0;
}
