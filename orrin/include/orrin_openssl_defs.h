#ifndef ORRIN_OPENSSL_DEFS_H
#define ORRIN_OPENSSL_DEFS_H

namespace orrin {

// Protocol methods of the TLS contexts that OpensslUtil makes. Client and
// server share the numbers; 1 and 2 have no method.
class OpensslDefs {
public:
    enum CLIENT_METHOD {
        CLIENT_TLS = 0, // TLS_client_method: every version the library supports
        CLIENT_TLS1 = 3, // TLSv1_client_method
        CLIENT_TLS1_1 = 4, // TLSv1_1_client_method
        CLIENT_TLS1_2 = 5, // TLSv1_2_client_method
    };
    enum SERVER_METHOD {
        SERVER_TLS = 0, // TLS_server_method
        SERVER_TLS1 = 3, // TLSv1_server_method
        SERVER_TLS1_1 = 4, // TLSv1_1_server_method
        SERVER_TLS1_2 = 5, // TLSv1_2_server_method
    };

    OpensslDefs() = delete;
};

} // namespace orrin

#endif
