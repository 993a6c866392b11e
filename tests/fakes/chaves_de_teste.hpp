#pragma once
// Keys and signatures the fakes make at run time with the openssl program:
// an Ed25519 key pair and a raw signature, as the real services publish them.
// `quem` names the fake in the errors thrown (std::runtime_error).
#include <string>
#include <vector>

namespace fakes::chaves {

// Runs openssl with these arguments, no shell; its output is dropped.
void openssl(const std::string& quem, std::vector<std::string> args);
std::string lerArquivo(const std::string& caminho);
std::string base64(const std::string& bytes);

// A new Ed25519 private key written to `arquivo` (PEM).
void gerarEd25519(const std::string& quem, const std::string& arquivo);
// The raw 32-byte public key of the private key at `arquivo`, in base64.
std::string publicaEd25519(const std::string& quem, const std::string& arquivo);
// The Ed25519 signature of `documento` by the key at `chave`, in base64;
// `rascunho` is the path, less its ending, of the files openssl reads and writes.
std::string assinarEd25519(const std::string& quem, const std::string& chave, const std::string& documento,
                           const std::string& rascunho);

} // namespace fakes::chaves
